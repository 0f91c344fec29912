#pragma once
// Colours on a screen that shows pixels through a colormap (an 8-bit palette, say): a colour
// cube and a grey ramp taken from the default colormap, and each picture pixel dithered onto
// them, so pictures and text stay readable with 256 colours.

#include <X11/Xlib.h>
// X.h names a size query CursorShape; the program's pointer shapes go by that name.
#undef CursorShape

#include <array>
#include <cstdint>
#include <vector>

namespace vonkel::platform {

class X11Palette {
 public:
  // True for visuals whose pixel values index a colormap.
  static bool NeededFor(const Visual* visual);

  // Takes the colours from the screen's default colormap; where a cell cannot be had (the map
  // is full) the nearest colour already in it stands in.
  X11Palette(::Display* display, int screen);
  ~X11Palette();
  X11Palette(const X11Palette&) = delete;
  X11Palette& operator=(const X11Palette&) = delete;

  // The pixel value for a 0xAARRGGBB picture pixel at (x, y) of its picture: the dither's
  // pattern follows the picture, so redrawn parts match their surroundings.
  unsigned long PixelFor(std::uint32_t argb, int x, int y) const;

 private:
  static constexpr int kCubeLevels = 6;
  static constexpr int kGreyLevels = 16;

  unsigned long Take(int red, int green, int blue);

  ::Display* display_;
  Colormap colormap_;
  std::array<unsigned long, kCubeLevels * kCubeLevels * kCubeLevels> cube_{};
  std::array<unsigned long, kGreyLevels> greys_{};
  std::vector<unsigned long> allocated_;
  std::vector<XColor> existing_;  // the map's colours, read once a cell could not be had
};

}  // namespace vonkel::platform
