#pragma once
// UTF-8 text decoded into Unicode code points: the one decoder of the program, for the window
// systems that hand typed text over as UTF-8 or take titles in Latin-1, and for text read from
// files.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vonkel::platform {

// The UTF-8 character at `at`, moving `at` past it (past one byte when it is malformed); none
// for a malformed, overlong or surrogate sequence.
std::optional<char32_t> NextUtf8Character(std::string_view text, std::size_t& at);

// Every well-formed character of `utf8` in turn; each malformed byte is left out.
std::u32string CodePointsOfUtf8(std::string_view utf8);

// The same text in Latin-1, whose bytes are the first 256 code points; none when it holds a
// character beyond them or a malformed byte.
std::optional<std::string> Latin1OfUtf8(std::string_view utf8);

}  // namespace vonkel::platform
