#pragma once
// Colours as 0xAARRGGBB with straight (not premultiplied) alpha.

#include <cstdint>

namespace vonkel::ui {

using Color = std::uint32_t;

constexpr Color Rgb(int r, int g, int b) {
  return 0xFF000000u | (static_cast<Color>(r & 0xFF) << 16) | (static_cast<Color>(g & 0xFF) << 8) |
         static_cast<Color>(b & 0xFF);
}
constexpr int AlphaOf(Color c) {
  return static_cast<int>(c >> 24);
}
constexpr int RedOf(Color c) {
  return static_cast<int>((c >> 16) & 0xFF);
}
constexpr int GreenOf(Color c) {
  return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int BlueOf(Color c) {
  return static_cast<int>(c & 0xFF);
}

inline constexpr Color kBlack = Rgb(0, 0, 0);
inline constexpr Color kWhite = Rgb(255, 255, 255);
inline constexpr Color kRed = Rgb(255, 0, 0);
inline constexpr Color kSilver = Rgb(192, 192, 192);
// The classic dialog face colour and window-text colour of the desktop.
inline constexpr Color kButtonFace = Rgb(240, 240, 240);
inline constexpr Color kWindowText = Rgb(0, 0, 0);

}  // namespace vonkel::ui
