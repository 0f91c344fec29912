/*
 * Decodes UTF-8 strictly, one character a call, and builds both whole-string conversions on that
 * decoder. Each call advances the caller's index by at least one byte, even on malformed input, so
 * the loops end without stepping it. One conversion skips what fails to decode, the other gives up
 * there.
 */
#include "platform/utf8_text.h"

namespace vonkel::platform {

std::optional<char32_t> NextUtf8Character(std::string_view text, std::size_t& at) {
  // Read without a bounds check: `at` must be below the text's size.
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  std::size_t extra;
  char32_t character;
  char32_t smallest;
  if (lead >= 0xC2 && lead < 0xE0) {
    extra = 1, character = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    extra = 2, character = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    extra = 3, character = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  for (std::size_t k = 0; k < extra; ++k) {
    if (at >= text.size()) return std::nullopt;
    const auto next = static_cast<unsigned char>(text[at]);
    // The byte that breaks a sequence stays unread and starts the next call: C3 41 gives none,
    // then 'A'.
    if ((next & 0xC0) != 0x80) return std::nullopt;
    character = (character << 6) | (next & 0x3F);
    ++at;
  }
  // E0 80 80 arrives here as 0, below 0x800, and is refused as overlong.
  if (character < smallest || character > 0x10FFFF ||
      (character >= 0xD800 && character <= 0xDFFF)) {
    return std::nullopt;
  }
  return character;
}

std::u32string CodePointsOfUtf8(std::string_view utf8) {
  std::u32string characters;
  for (std::size_t at = 0; at < utf8.size();) {
    if (const std::optional<char32_t> character = NextUtf8Character(utf8, at)) {
      characters.push_back(*character);
    }
  }
  return characters;
}

std::optional<std::string> Latin1OfUtf8(std::string_view utf8) {
  std::string latin1;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> character = NextUtf8Character(utf8, at);
    if (!character || *character > 0xFF) return std::nullopt;
    latin1 += static_cast<char>(*character);
  }
  return latin1;
}

}  // namespace vonkel::platform
