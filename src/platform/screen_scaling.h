#pragma once
// A screen drawn for one size shown enlarged on a larger screen: the design screen at the
// largest size that fits, centred, with black bars. Windows keep their design bounds; this
// says where each lies on the real screen and turns pointer positions back.

#include "platform/video.h"

namespace vonkel::platform {

struct PixelPoint {
  int x = 0, y = 0;
};

class ScreenScaling {
 public:
  // `design_width` x `design_height` shown on `screen` (both positive).
  ScreenScaling(int design_width, int design_height, const PixelRect& screen);

  int design_width() const { return design_width_; }
  int design_height() const { return design_height_; }
  // The design screen's place on the real screen.
  const PixelRect& picture() const { return picture_; }
  const PixelRect& screen() const { return screen_; }

  // A window's place on the real screen: a window over the whole design screen covers the
  // whole real screen, bars included; any other window covers exactly its enlarged picture.
  PixelRect WindowOnScreen(const PixelRect& design_bounds) const;
  // Where the window's enlarged picture lies within that window.
  PixelRect PictureInWindow(const PixelRect& design_bounds) const;
  // A point of the window on the screen, in the window's design coordinates (outside the
  // picture, in a bar, it lies outside the window's design size).
  PixelPoint ToDesign(const PixelRect& design_bounds, int x, int y) const;
  // The window's pixels that show a part of its picture, with the margin a smoothing filter
  // reaches, inside the picture.
  PixelRect PartInWindow(const PixelRect& design_bounds, const PixelRect& part) const;

 private:
  PixelRect Enlarged(const PixelRect& design) const;

  int design_width_;
  int design_height_;
  PixelRect screen_;
  PixelRect picture_;
};

}  // namespace vonkel::platform
