/*
 * Turns true-colour pixels into colormap indices in two phases. The constructor asks Take for each
 * colour of a cube and of a grey ramp and stores the returned pixel values in two tables. PixelFor
 * then picks a table entry by dithering each channel, without a server call. Cells Take allocated
 * are remembered until the destructor frees them, so the palette must go before its display
 * connection closes.
 */
#include "platform/x11/x11_palette.h"

#include <limits>

namespace vonkel::platform {
namespace {

// A 4 x 4 ordered dither: thresholds 0..15.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// The level of `value` (0..255) among `levels` evenly spread ones, dithered by `threshold`.
int DitheredLevel(unsigned value, int levels, int threshold) {
  // With 6 levels, value 100 scales to 500: base 1, rest 245. Thresholds 0 to 14 then step up to
  // level 2 and threshold 15 stays at 1. Value 255 leaves rest 0, so the result cannot pass the
  // last level.
  const unsigned scaled = value * static_cast<unsigned>(levels - 1);
  const unsigned base = scaled / 255, rest = scaled % 255;
  // The rest decides how many of the 16 pattern positions take the next level up.
  const bool up = rest * 16 > static_cast<unsigned>(threshold) * 255 + 127;
  return static_cast<int>(base) + (up ? 1 : 0);
}

}  // namespace

bool X11Palette::NeededFor(const Visual* visual) {
  return visual->c_class == PseudoColor || visual->c_class == StaticColor ||
         visual->c_class == GrayScale || visual->c_class == StaticGray;
}

X11Palette::X11Palette(::Display* display, int screen)
    : display_(display), colormap_(DefaultColormap(display, screen)) {
  // Six levels lie 51 apart, sixteen lie 17 apart, both ending exactly at 255.
  const auto level = [](int n, int levels) { return n * 255 / (levels - 1); };
  for (int r = 0; r < kCubeLevels; ++r) {
    for (int g = 0; g < kCubeLevels; ++g) {
      for (int b = 0; b < kCubeLevels; ++b) {
        cube_[static_cast<size_t>((r * kCubeLevels + g) * kCubeLevels + b)] =
            Take(level(r, kCubeLevels), level(g, kCubeLevels), level(b, kCubeLevels));
      }
    }
  }
  for (int n = 0; n < kGreyLevels; ++n) {
    const int grey = level(n, kGreyLevels);
    greys_[static_cast<size_t>(n)] = Take(grey, grey, grey);
  }
}

X11Palette::~X11Palette() {
  if (!allocated_.empty()) {
    XFreeColors(display_, colormap_, allocated_.data(), static_cast<int>(allocated_.size()), 0);
  }
}

unsigned long X11Palette::Take(int red, int green, int blue) {
  XColor colour{};
  // Times 257 widens 8 bits to X's 16, so 255 becomes 65535.
  colour.red = static_cast<unsigned short>(red * 257);
  colour.green = static_cast<unsigned short>(green * 257);
  colour.blue = static_cast<unsigned short>(blue * 257);
  colour.flags = DoRed | DoGreen | DoBlue;
  if (XAllocColor(display_, colormap_, &colour) != 0) {
    // Recorded once per successful call, even for a repeated pixel: greys such as 51 are in both
    // cube and ramp, and each allocation needs its own release.
    allocated_.push_back(colour.pixel);
    return colour.pixel;
  }
  if (existing_.empty()) {
    const int cells = DisplayCells(display_, DefaultScreen(display_));
    existing_.resize(static_cast<size_t>(cells));
    for (int i = 0; i < cells; ++i)
      existing_[static_cast<size_t>(i)].pixel = static_cast<unsigned long>(i);
    XQueryColors(display_, colormap_, existing_.data(), cells);
  }
  unsigned long nearest = 0;
  long best = std::numeric_limits<long>::max();
  for (const XColor& cell : existing_) {
    const long dr = (cell.red >> 8) - red, dg = (cell.green >> 8) - green,
               db = (cell.blue >> 8) - blue;
    const long distance = dr * dr + dg * dg + db * db;
    if (distance < best) {
      best = distance;
      nearest = cell.pixel;
    }
  }
  // Not added to allocated_, since this cell was never allocated here and must not be freed.
  return nearest;
}

unsigned long X11Palette::PixelFor(std::uint32_t argb, int x, int y) const {
  const unsigned red = (argb >> 16) & 0xFF, green = (argb >> 8) & 0xFF, blue = argb & 0xFF;
  const int threshold = kBayer[y & 3][x & 3];
  // Pure greys use the ramp for its finer steps.
  if (red == green && green == blue) {
    return greys_[static_cast<size_t>(DitheredLevel(red, kGreyLevels, threshold))];
  }
  const int r = DitheredLevel(red, kCubeLevels, threshold);
  const int g = DitheredLevel(green, kCubeLevels, threshold);
  const int b = DitheredLevel(blue, kCubeLevels, threshold);
  return cube_[static_cast<size_t>((r * kCubeLevels + g) * kCubeLevels + b)];
}

}  // namespace vonkel::platform
