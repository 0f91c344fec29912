#include "platform/win32/win32_typed_characters.h"

namespace vonkel::platform {
namespace {
bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}
}  // namespace

std::optional<char32_t> Utf16CharacterJoiner::Take(char16_t unit) {
  const char16_t high = high_surrogate_;
  high_surrogate_ = 0;
  if (IsHighSurrogate(unit)) {
    high_surrogate_ = unit;
    return std::nullopt;
  }
  if (IsLowSurrogate(unit)) {
    if (high == 0) return std::nullopt;
    return 0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{unit} - 0xDC00);
  }
  // Control characters come as key presses.
  if (unit < 0x20 || unit == 0x7F) return std::nullopt;
  return unit;
}

}  // namespace vonkel::platform
