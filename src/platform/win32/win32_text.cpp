/*
 * Converts one code page 1252 byte to UTF-8 by way of a UTF-16 unit.
 */
#include "platform/win32/win32_text.h"

#include "platform/win32/windows_headers.h"

namespace vonkel::platform {

std::string Cp1252ToUtf8(unsigned char code) {
  constexpr UINT kWesternEuropean = 1252;
  const char byte = static_cast<char>(code);
  wchar_t wide = 0;
  if (MultiByteToWideChar(kWesternEuropean, MB_ERR_INVALID_CHARS, &byte, 1, &wide, 1) != 1) {
    return {};
  }
  // One UTF-16 unit takes at most three bytes: 0x80, the euro sign, becomes E2 82 AC.
  char utf8[4];
  const int length = WideCharToMultiByte(CP_UTF8, 0, &wide, 1, utf8, sizeof utf8, nullptr, nullptr);
  return std::string(utf8, length > 0 ? static_cast<size_t>(length) : 0);
}

}  // namespace vonkel::platform
