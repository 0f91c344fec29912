#pragma once
// A window's picture shown enlarged by the X server: the picture lives in a pixmap at its own
// size and the RENDER extension draws it into the window through a scaling transform with a
// smoothing filter, so the program never touches the enlarged pixels.

#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>
// X.h names a size query CursorShape; the program's pointer shapes go by that name.
#undef CursorShape

#include "platform/video.h"

namespace vonkel::platform {

class X11EnlargedPicture {
 public:
  // True when the server can draw pictures enlarged and smoothed on windows of `visual`.
  static bool Supported(::Display* display, Visual* visual);

  // A `source_width` x `source_height` picture shown at `picture_in_window` in `window`.
  X11EnlargedPicture(::Display* display, Window window, Visual* visual, int depth, int source_width,
                     int source_height, const PixelRect& picture_in_window);
  ~X11EnlargedPicture();
  X11EnlargedPicture(const X11EnlargedPicture&) = delete;
  X11EnlargedPicture& operator=(const X11EnlargedPicture&) = delete;

  // Where the picture's own pixels go, at its own size.
  Pixmap source() const { return pixmap_; }
  int source_width() const { return source_width_; }
  int source_height() const { return source_height_; }
  // Draws the enlarged picture into this part of the window (window coordinates).
  void Show(const PixelRect& window_part);

 private:
  ::Display* display_;
  int source_width_;
  int source_height_;
  PixelRect picture_in_window_;
  Pixmap pixmap_ = 0;
  Picture source_ = 0;
  Picture target_ = 0;
};

}  // namespace vonkel::platform
