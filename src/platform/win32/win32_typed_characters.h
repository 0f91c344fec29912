#pragma once
// The characters typed into a Unicode window: WM_CHAR hands over UTF-16 code units one at a
// time, a character beyond the first 65536 as two messages (a surrogate pair).

#include <optional>

namespace vonkel::platform {

class Utf16CharacterJoiner {
 public:
  // The character `unit` completes; none while a pair waits for its second half, and none for
  // a control character or a half of a pair that comes alone (the half is dropped).
  std::optional<char32_t> Take(char16_t unit);

 private:
  char16_t high_surrogate_ = 0;  // 0: none waiting
};

}  // namespace vonkel::platform
