/*
 * Converts keys between Windows-1252 bytes and UTF-8, folds their letter case, and escapes text
 * for HTML. Both directions of the conversion take their character table from the ui functions,
 * one byte to one code point. Folding replaces each byte by exactly one byte, so a folded name
 * keeps its length, which SameWithoutCase relies on.
 */
#include "learner/register_text.h"

#include <cstdint>
#include <optional>

#include "platform/utf8_text.h"
#include "ui/character_codes.h"

namespace vonkel::learner {
namespace {

// The code point of a Windows-1252 byte, or nothing for a control or unassigned byte.
std::optional<char32_t> CodePointOf(std::uint8_t byte) {
  // Control bytes are turned away before the table is asked, so they are written as \xNN whatever
  // it holds for them.
  if (byte < 0x20 || byte == 0x7F) return std::nullopt;
  return ui::CharacterOfWesternCode(byte);
}

// Writes at most three bytes, so `code` must not exceed U+FFFF; Windows-1252 characters stay well
// below that. The euro sign, U+20AC, becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::optional<std::uint8_t> AnsiByteOf(char32_t code) {
  const std::optional<int> byte = ui::WesternCodeOf(code);
  if (!byte) return std::nullopt;
  return static_cast<std::uint8_t>(*byte);
}

}  // namespace

std::string ReadableKey(std::string_view ansi) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : ansi) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == '\\') {
      out += "\\\\";
    } else if (const std::optional<char32_t> code = CodePointOf(byte)) {
      AppendUtf8(out, *code);
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

std::string AnsiFromUtf8(std::string_view utf8) {
  std::string ansi;
  for (std::size_t at = 0; at < utf8.size();) {
    // The call moves `at` past the character, which is why the loop has no step of its own.
    const std::optional<char32_t> code = platform::NextUtf8Character(utf8, at);
    if (!code) return std::string(utf8);
    const std::optional<std::uint8_t> byte = AnsiByteOf(*code);
    // One character without a byte gives up the whole conversion, so the result is never a mixture
    // of the two encodings.
    if (!byte) return std::string(utf8);
    ansi += static_cast<char>(*byte);
  }
  return ansi;
}

namespace {

char SmallLetter(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  // 0xD7 is the multiplication sign, not a letter, and 0xDF (sharp s) lies outside the range
  // because it has no capital here. É, 0xC9, becomes 0xE9.
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7)) {
    return static_cast<char>(byte + 0x20);
  }
  if (byte == 0x8A || byte == 0x8C || byte == 0x8E) {  // S, OE, Z with a hacek
    return static_cast<char>(byte + 0x10);
  }
  if (byte == 0x9F) return static_cast<char>(0xFF);  // Y with a diaeresis
  return c;
}

}  // namespace

std::string FoldCase(std::string_view ansi) {
  std::string folded(ansi);
  for (char& c : folded) c = SmallLetter(c);
  return folded;
}

bool SameWithoutCase(std::string_view ansi, std::string_view folded) {
  if (ansi.size() != folded.size()) return false;
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    // Only `ansi` is folded here, byte by byte and without a copy; a capital left in `folded`
    // would never match.
    if (SmallLetter(ansi[i]) != folded[i]) return false;
  }
  return true;
}

std::string HtmlEscaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    // One pass over the input, so the & of a reference just written is not escaped again.
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace vonkel::learner
