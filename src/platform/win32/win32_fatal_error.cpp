/*
 * Writes the error output first, because MessageBoxA returns only after the user has closed the
 * box.
 */
#include "platform/win32/win32_fatal_error.h"

#include <cstdio>

#include "platform/win32/windows_headers.h"

namespace vonkel::platform {

void ReportFatalError(const std::string& caption, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace vonkel::platform
