#pragma once
// Typed text (UTF-8) as the 8-bit character codes of the western code page (Windows-1252), the
// codes the screens and the learner register hold.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vonkel::ui {

// The UTF-8 character at `at`, moving `at` past it (past one byte when it is malformed); none
// for a malformed, overlong or surrogate sequence.
std::optional<char32_t> NextUtf8Character(std::string_view text, std::size_t& at);

// The code page's code of `character`; none where the code page has none.
std::optional<int> WesternCodeOf(char32_t character);

// The character of the code page's `code`; none for the five codes it leaves unassigned.
std::optional<char32_t> CharacterOfWesternCode(std::uint8_t code);

// The code of each character of `utf8` in turn. A character the code page has no code for
// (Cyrillic, an emoji, a control of the upper range) and a malformed byte give none.
std::vector<int> WesternCharacterCodes(std::string_view utf8);

}  // namespace vonkel::ui
