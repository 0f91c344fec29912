#pragma once
// Characters of the 8-bit Windows text the program uses, as UTF-8.

#include <string>

namespace vonkel::platform {

// The character `code` of code page 1252 (Western European, the ANSI code page of the
// package's machines) as UTF-8; empty for bytes the code page leaves undefined.
std::string Cp1252ToUtf8(unsigned char code);

}  // namespace vonkel::platform
