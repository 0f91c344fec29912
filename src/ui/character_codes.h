#pragma once
// Typed characters (Unicode code points) as the 8-bit character codes of the western code page
// (Windows-1252), the codes the screens and the learner register hold.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vonkel::ui {

// The code page's code of `character`; none where the code page has none.
std::optional<int> WesternCodeOf(char32_t character);

// The character of the code page's `code`; none for the five codes it leaves unassigned.
std::optional<char32_t> CharacterOfWesternCode(std::uint8_t code);

// The code of each character in turn. A character the code page has no code for (Cyrillic, an
// emoji, a control of the upper range, a surrogate) gives none: it is refused, never cut down
// to another character.
std::vector<int> WesternCharacterCodes(std::u32string_view characters);

}  // namespace vonkel::ui
