/*
 * Checks the decoding of UTF-8 through three functions that answer malformed bytes differently.
 * CodePointsOfUtf8 drops them and keeps the rest, Latin1OfUtf8 gives no text at all, and
 * NextUtf8Character returns nothing but still moves its position on, so a loop over the text can
 * continue.
 */
#include "platform/utf8_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vonkel::platform {
namespace {

TEST(Utf8TextTest, WellFormedCharactersAreKeptAndMalformedBytesLeftOut) {
  const struct {
    const char* label;
    // A std::string and not a C string, so that the case with a NUL keeps all three of its bytes.
    std::string utf8;
    std::u32string characters;
  } cases[] = {
      {"ascii", "Anna 7!", U"Anna 7!"},
      {"two bytes", "\xC3\xAA\xC3\x89", U"\u00EA\u00C9"},
      {"three bytes", "\xE2\x82\xAC\xE2\x98\x83", U"\u20AC\u2603"},
      {"four bytes, an emoji", "\xF0\x9F\x98\x80", U"\U0001F600"},
      {"the last code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {"nul is a character", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
      {"cut short at the end", "a\xE2\x82", U"a"},
      {"cut short by another character", "\xC3(", U"("},
      {"stray continuation bytes", "\x80\xBFz", U"z"},
      {"overlong", "\xC0\xAF\xE0\x80\xAFx", U"x"},
      {"surrogate", "\xED\xA0\x80\xED\xBF\xBFy", U"y"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80w", U"w"},
      {"bytes never in UTF-8", "\xF5\xFE\xFFv", U"v"},
      {"empty", "", U""},
  };
  for (const auto& c : cases) EXPECT_EQ(CodePointsOfUtf8(c.utf8), c.characters) << c.label;
}

TEST(Utf8TextTest, Latin1HoldsTheFirst256CodePointsOnly) {
  const struct {
    const char* label;
    std::string utf8;
    // Empty when even one character has no Latin-1 byte; an empty input still gives an empty text,
    // not nullopt.
    std::optional<std::string> latin1;
  } cases[] = {
      {"ascii", "Vonkel Gr 0-1", "Vonkel Gr 0-1"},
      {"e diaeresis", "Zo\xC3\xAB", "Zo\xEB"},
      {"y diaeresis, the last of them", "\xC3\xBF", "\xFF"},
      {"empty", "", ""},
      {"euro sign", "\xE2\x82\xAC", std::nullopt},
      {"omega", "\xCE\xA9 menu", std::nullopt},
      {"a malformed byte", "a\xC3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Latin1OfUtf8(c.utf8), c.latin1) << c.label;
}

TEST(Utf8TextTest, NextCharacterStepsOverOneByteOfAMalformedSequence) {
  const std::string text = "\xE2\x82x";
  std::size_t at = 0;
  // E2 announces three bytes and 82 continues it, but x does not, so both bytes are passed in one
  // step and x is read next.
  EXPECT_EQ(NextUtf8Character(text, at), std::nullopt);
  EXPECT_EQ(at, 2u) << "stops where the sequence broke off";
  EXPECT_EQ(NextUtf8Character(text, at), U'x');
  EXPECT_EQ(at, 3u);
}

}  // namespace
}  // namespace vonkel::platform
