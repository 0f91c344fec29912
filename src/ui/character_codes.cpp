/*
 * Converts between Unicode characters and 8-bit codes: values that are equal in both pass straight
 * through, and one table, searched one way and indexed the other, serves the remaining 32 codes,
 * so both directions agree.
 */
#include "ui/character_codes.h"

#include <array>
#include <optional>

namespace vonkel::ui {
namespace {

// The characters of the codes 0x80 to 0x9F; 0 where the code page assigns none.
constexpr std::array<char32_t, 32> kUpperControlRange = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

}  // namespace

std::optional<int> WesternCodeOf(char32_t character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
    return static_cast<int>(character);
  }
  // The position found gives the code: 0x2122 stands at index 25, so it becomes 0x80 + 25 = 0x99.
  for (std::size_t i = 0; i < kUpperControlRange.size(); ++i) {
    if (kUpperControlRange[i] != 0 && kUpperControlRange[i] == character) {
      return static_cast<int>(0x80 + i);
    }
  }
  return std::nullopt;
}

std::optional<char32_t> CharacterOfWesternCode(std::uint8_t code) {
  if (code < 0x80 || code >= 0xA0) return code;
  // Only 0x80 to 0x9F get here, which keeps the index within 0 to 31.
  const char32_t character = kUpperControlRange[code - 0x80];
  if (character == 0) return std::nullopt;
  return character;
}

std::vector<int> WesternCharacterCodes(std::u32string_view characters) {
  std::vector<int> codes;
  for (const char32_t character : characters) {
    // Skipped characters leave no gap, so the result can be shorter than the input and positions
    // need not match.
    if (const std::optional<int> code = WesternCodeOf(character)) codes.push_back(*code);
  }
  return codes;
}

}  // namespace vonkel::ui
