#pragma once
// The keys the program looks at, in its own terms. Each backend maps its system's key numbers
// onto these once, where the event comes in.

namespace vonkel::platform {

enum class Key : unsigned char {
  kNone,  // a key the program does not name (a modifier, a function key, say)
  kBackspace,
  kTab,
  kEnter,
  kEscape,
  kSpace,
  kLeft,
  kRight,
  kDelete,
  kF4,
  // The letters in alphabetical order, then the digits, so that a letter or digit is found by
  // counting from its first.
  kA,
  kB,
  kC,
  kD,
  kE,
  kF,
  kG,
  kH,
  kI,
  kJ,
  kK,
  kL,
  kM,
  kN,
  kO,
  kP,
  kQ,
  kR,
  kS,
  kT,
  kU,
  kV,
  kW,
  kX,
  kY,
  kZ,
  kDigit0,
  kDigit1,
  kDigit2,
  kDigit3,
  kDigit4,
  kDigit5,
  kDigit6,
  kDigit7,
  kDigit8,
  kDigit9,
};

enum Modifier : unsigned { kModShift = 1, kModCtrl = 2, kModAlt = 4 };

// The key of the letter 'A'..'Z' (either case) or the digit '0'..'9'; kNone for any other.
constexpr Key KeyOfCharacter(char32_t character) {
  if (character >= U'a' && character <= U'z') character -= U'a' - U'A';
  if (character >= U'A' && character <= U'Z') {
    return static_cast<Key>(static_cast<unsigned>(Key::kA) + (character - U'A'));
  }
  if (character >= U'0' && character <= U'9') {
    return static_cast<Key>(static_cast<unsigned>(Key::kDigit0) + (character - U'0'));
  }
  return Key::kNone;
}

// The character on a letter key ('A'..'Z') or a digit key ('0'..'9'); 0 for any other key.
constexpr char CharacterOfKey(Key key) {
  const auto number = static_cast<unsigned>(key);
  if (key >= Key::kA && key <= Key::kZ) {
    return static_cast<char>('A' + (number - static_cast<unsigned>(Key::kA)));
  }
  if (key >= Key::kDigit0 && key <= Key::kDigit9) {
    return static_cast<char>('0' + (number - static_cast<unsigned>(Key::kDigit0)));
  }
  return 0;
}

}  // namespace vonkel::platform
