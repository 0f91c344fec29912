/*
 * Fits a design screen into a real one and converts rectangles and points between the two. The
 * constructor works out the centred picture once, and every conversion scales by its size against
 * the design size or a window's own. WindowOnScreen and Enlarged give places on the real screen;
 * PictureInWindow takes their difference, on which ToDesign and PartInWindow build.
 */
#include "platform/screen_scaling.h"

#include <algorithm>
#include <cstdint>

namespace vonkel::platform {
namespace {

// Rounds `value * numerator / denominator` down, for any sign.
int ScaledDown(int value, int numerator, int denominator) {
  const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
  std::int64_t quotient = product / denominator;
  // Division cuts towards zero, so a negative result with a remainder needs one less: -7 / 2 gives
  // -3, then -4. This relies on a positive denominator.
  if (product % denominator != 0 && product < 0) --quotient;
  return static_cast<int>(quotient);
}

// Rounding the negated value down rounds the value up: 7 / 2 becomes -4, then 4.
int ScaledUp(int value, int numerator, int denominator) {
  return -ScaledDown(-value, numerator, denominator);
}

// Rectangles that do not meet give a width or height of 0, never a negative one.
PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
  const int left = std::max(a.left, b.left), top = std::max(a.top, b.top);
  const int right = std::min(a.left + a.width, b.left + b.width);
  const int bottom = std::min(a.top + a.height, b.top + b.height);
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

}  // namespace

ScreenScaling::ScreenScaling(int design_width, int design_height, const PixelRect& screen)
    : design_width_(std::max(1, design_width)),
      design_height_(std::max(1, design_height)),
      screen_(screen) {
  // The side that fills first decides; the other is rounded to the nearest pixel.
  const std::int64_t across = static_cast<std::int64_t>(screen.width) * design_height_;
  const std::int64_t down = static_cast<std::int64_t>(screen.height) * design_width_;
  int width = screen.width, height = screen.height;
  // Compares the two scales by cross-multiplying, without fractions. For 640x480 on 1920x1080,
  // 921600 is more than 691200, so the height decides: the picture is 1440x1080 and starts 240
  // pixels in.
  if (across <= down) {
    height = static_cast<int>(
        (2 * static_cast<std::int64_t>(design_height_) * screen.width + design_width_) /
        (2 * design_width_));
  } else {
    width = static_cast<int>(
        (2 * static_cast<std::int64_t>(design_width_) * screen.height + design_height_) /
        (2 * design_height_));
  }
  picture_ = {screen.left + (screen.width - width) / 2, screen.top + (screen.height - height) / 2,
              width, height};
}

// Scales the edges rather than the size, so neighbours meet without gap or overlap. At 1440 for
// 640, design columns 1, 2 and 3 cover 2 to 4, 4 to 6 and 6 to 9.
PixelRect ScreenScaling::Enlarged(const PixelRect& design) const {
  const int left = ScaledDown(design.left, picture_.width, design_width_);
  const int top = ScaledDown(design.top, picture_.height, design_height_);
  const int right = ScaledDown(design.left + design.width, picture_.width, design_width_);
  const int bottom = ScaledDown(design.top + design.height, picture_.height, design_height_);
  return {picture_.left + left, picture_.top + top, right - left, bottom - top};
}

PixelRect ScreenScaling::WindowOnScreen(const PixelRect& design_bounds) const {
  const bool covers_design_screen = design_bounds.left <= 0 && design_bounds.top <= 0 &&
                                    design_bounds.left + design_bounds.width >= design_width_ &&
                                    design_bounds.top + design_bounds.height >= design_height_;
  if (covers_design_screen) return screen_;
  return Enlarged(design_bounds);
}

// The offset is zero unless the window covers the whole screen; then it is the bars' size, less
// any part of the window beyond the design screen.
PixelRect ScreenScaling::PictureInWindow(const PixelRect& design_bounds) const {
  const PixelRect window = WindowOnScreen(design_bounds);
  const PixelRect picture = Enlarged(design_bounds);
  return {picture.left - window.left, picture.top - window.top, picture.width, picture.height};
}

PixelPoint ScreenScaling::ToDesign(const PixelRect& design_bounds, int x, int y) const {
  const PixelRect picture = PictureInWindow(design_bounds);
  if (picture.width <= 0 || picture.height <= 0) return {-1, -1};
  // Rounding down keeps a point just left of the picture outside: at x 239 with the picture at
  // 240, the result is -1, where cutting towards zero would give column 0.
  return {ScaledDown(x - picture.left, design_bounds.width, picture.width),
          ScaledDown(y - picture.top, design_bounds.height, picture.height)};
}

PixelRect ScreenScaling::PartInWindow(const PixelRect& design_bounds, const PixelRect& part) const {
  const PixelRect picture = PictureInWindow(design_bounds);
  if (design_bounds.width <= 0 || design_bounds.height <= 0) return {};
  // A smoothed pixel mixes its neighbours: one design pixel either side of the part shows.
  const int left = part.left - 1, top = part.top - 1;
  const int right = part.left + part.width + 1, bottom = part.top + part.height + 1;
  // The near edges round down and the far ones up, so pixels only partly reached are included. At
  // 1440 for 640, a part at 10 with width 4 reaches from 9 to 15, which is 20 to 34 within the
  // picture.
  const PixelRect reach{picture.left + ScaledDown(left, picture.width, design_bounds.width),
                        picture.top + ScaledDown(top, picture.height, design_bounds.height),
                        ScaledUp(right, picture.width, design_bounds.width) -
                            ScaledDown(left, picture.width, design_bounds.width),
                        ScaledUp(bottom, picture.height, design_bounds.height) -
                            ScaledDown(top, picture.height, design_bounds.height)};
  // At the picture's edge the added margin would reach into the bars, so it is cut off.
  return Intersection(reach, picture);
}

}  // namespace vonkel::platform
