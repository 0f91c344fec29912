/*
 * Converts text between the register's Windows-1252 bytes and UTF-8, compares names without regard
 * to case, and escapes text for HTML. One table of code points serves both directions: ReadableKey
 * looks up a byte in it, and AnsiFromUtf8 searches it backwards. Case folding works on
 * Windows-1252 bytes, so typed UTF-8 has to go through AnsiFromUtf8 before FoldCase.
 */
#include "learner/register_text.h"

#include <array>
#include <cstdint>
#include <optional>

namespace vonkel::learner {
namespace {

// Code points of the bytes 0x80 to 0x9F; 0 where Windows-1252 assigns none.
constexpr std::array<char32_t, 32> kHighControlRange = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

// The code point of a Windows-1252 byte, or nothing for a control or unassigned byte.
std::optional<char32_t> CodePointOf(std::uint8_t byte) {
  if (byte < 0x20 || byte == 0x7F) return std::nullopt;
  // Outside 0x80 to 0x9F a byte equals its code point, as 0xE9 is U+00E9.
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const char32_t mapped = kHighControlRange[byte - 0x80];
  if (mapped == 0) return std::nullopt;
  return mapped;
}

// Three bytes are enough, as the largest code point in the table is 0x2122. The euro sign, 0x20AC,
// becomes E2 82 AC.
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

// The reverse of CodePointOf, except that control characters below 0x80 pass as well. U+0160 is
// found at index 10 and gives 0x80 + 10 = 0x8A.
std::optional<std::uint8_t> AnsiByteOf(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<std::uint8_t>(code);
  for (std::size_t i = 0; i < kHighControlRange.size(); ++i) {
    if (kHighControlRange[i] != 0 && kHighControlRange[i] == code) {
      return static_cast<std::uint8_t>(0x80 + i);
    }
  }
  return std::nullopt;
}

// Decodes one UTF-8 character at `at`, advancing it; nothing for malformed input.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& at) {
  // `at` must be inside the text; the loop in AnsiFromUtf8 sees to that.
  const auto lead = static_cast<std::uint8_t>(text[at]);
  std::size_t extra;
  char32_t code;
  // The lead byte tells how many bytes follow. 0xC0 and 0xC1 could only start overlong forms, and
  // 0xF5 and above would pass 0x10FFFF, so they are refused along with stray continuation bytes.
  if (lead < 0x80) {
    extra = 0;
    code = lead;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    extra = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    extra = 2;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    extra = 3;
    code = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // at + extra is the index of the character's last byte, so a character cut off by the end of the
  // text is refused before it is read.
  if (at + extra >= text.size()) return std::nullopt;
  for (std::size_t i = 1; i <= extra; ++i) {
    const auto next = static_cast<std::uint8_t>(text[at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  // Overlong forms and surrogates are not valid UTF-8.
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  // The bytes E0 80 AF, for instance, decode to 0x2F, which is below the 0x800 that a three-byte
  // form must reach.
  if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  at += extra + 1;
  return code;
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
    const std::optional<char32_t> code = NextCodePoint(utf8, at);
    // One bad character gives back the whole input, never a mixture. The raw bytes 5A 6F EB return
    // as they are, since EB announces two more bytes that are not there.
    if (!code) return std::string(utf8);
    const std::optional<std::uint8_t> byte = AnsiByteOf(*code);
    if (!byte) return std::string(utf8);
    ansi += static_cast<char>(*byte);
  }
  return ansi;
}

namespace {

char SmallLetter(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  // 0xD7 is the multiplication sign, not a letter; adding 0x20 would turn it into the division
  // sign.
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
  // Folding maps one byte to one byte, so different lengths cannot match, and the check also keeps
  // folded[i] within bounds.
  if (ansi.size() != folded.size()) return false;
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    if (SmallLetter(ansi[i]) != folded[i]) return false;
  }
  return true;
}

std::string HtmlEscaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  // A single pass over the input, so the & of a reference just written is not escaped again.
  for (const char c : text) {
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
