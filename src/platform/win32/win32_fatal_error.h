#pragma once
// Telling the user why the program could not run at all, when it has no window to show it in.

#include <string>

namespace vonkel::platform {

// A message box with `caption` and `text` and an error sign, also written to the standard
// error output (a program without a console has none to see).
void ReportFatalError(const std::string& caption, const std::string& text);

}  // namespace vonkel::platform
