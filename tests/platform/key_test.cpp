/*
 * Checks the mapping between characters and keys in both directions. Both cases of a letter give
 * one key, whose character is the capital, so 'a' comes back as 'A'. What is neither an ASCII
 * letter nor a digit gives kNone, and keys without such a character give 0.
 */
#include "platform/key.h"

#include <gtest/gtest.h>

namespace vonkel::platform {
namespace {

TEST(KeyTest, LettersAndDigitsHaveTheirKeysAndBack) {
  const struct {
    char32_t character;
    Key key;
    // 0 where the key has no letter or digit.
    char on_the_key;
  } cases[] = {
      {U'a', Key::kA, 'A'},
      {U'A', Key::kA, 'A'},
      {U'm', Key::kM, 'M'},
      {U'z', Key::kZ, 'Z'},
      {U'Z', Key::kZ, 'Z'},
      {U'0', Key::kDigit0, '0'},
      {U'7', Key::kDigit7, '7'},
      {U'9', Key::kDigit9, '9'},
      // The neighbours of the ranges in ASCII, and characters beyond it.
      {U'@', Key::kNone, 0},
      {U'[', Key::kNone, 0},
      {U'`', Key::kNone, 0},
      {U'{', Key::kNone, 0},
      {U'/', Key::kNone, 0},
      {U':', Key::kNone, 0},
      {U'\u00E9', Key::kNone, 0},
      {U'\u0141', Key::kNone, 0},
      {U'\0', Key::kNone, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyOfCharacter(c.character), c.key) << static_cast<unsigned>(c.character);
    EXPECT_EQ(CharacterOfKey(c.key), c.on_the_key) << static_cast<unsigned>(c.character);
  }
}

TEST(KeyTest, EveryLetterAndDigitKeyIsItsOwn) {
  // A character that survives the way to its key and back shares that key with no other in the
  // range: two on one key could not both return.
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(CharacterOfKey(KeyOfCharacter(c)), c);
  for (char c = '0'; c <= '9'; ++c) EXPECT_EQ(CharacterOfKey(KeyOfCharacter(c)), c);
  for (const Key key : {Key::kNone, Key::kBackspace, Key::kTab, Key::kEnter, Key::kEscape,
                        Key::kSpace, Key::kLeft, Key::kRight, Key::kDelete, Key::kF4}) {
    EXPECT_EQ(CharacterOfKey(key), 0) << static_cast<int>(key);
  }
}

}  // namespace
}  // namespace vonkel::platform
