#pragma once
// The system's own text for a Win32 error code.

#include <string>

namespace vonkel::platform {

// FormatMessageA's text for `error` (a GetLastError value) without its line end; when the
// system has no text, "error <number>".
std::string Win32ErrorText(unsigned long error);

}  // namespace vonkel::platform
