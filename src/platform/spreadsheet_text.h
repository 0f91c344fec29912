#pragma once
// How a text file meant for this system's spreadsheet programs is best written.

namespace vonkel::platform {

// True where such a file must start with a UTF-8 byte order mark to be read as UTF-8: on
// Windows, where Excel reads one without it in the ANSI code page.
bool SpreadsheetTextStartsWithByteOrderMark();

}  // namespace vonkel::platform
