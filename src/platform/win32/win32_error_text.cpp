/*
 * Lets the system allocate and fill the message buffer, copies it into a string and tidies its
 * end.
 */
#include "platform/win32/win32_error_text.h"

#include "platform/win32/windows_headers.h"

namespace vonkel::platform {

std::string Win32ErrorText(unsigned long error) {
  char* buffer = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text;
  if (length > 0 && buffer != nullptr) text.assign(buffer, length);
  // The system allocated this buffer, so LocalFree must release it, after the copy is made.
  if (buffer != nullptr) LocalFree(buffer);
  // Text ending in a full stop, carriage return and line feed loses the last two.
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty()) text = "error " + std::to_string(error);
  return text;
}

}  // namespace vonkel::platform
