/*
 * Lets the X server scale a picture: the caller draws into a pixmap at the picture's own size, and
 * Show composites a part of it into the window through a transform set once in the constructor.
 * Supported has to be true for the visual before an object is made, since the constructor does not
 * check the format again.
 */
#include "platform/x11/x11_enlarged_picture.h"

#include <algorithm>

namespace vonkel::platform {

bool X11EnlargedPicture::Supported(::Display* display, Visual* visual) {
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XRenderQueryExtension(display, &event_base, &error_base)) return false;
  // Transforms and filters came with version 0.6.
  if (!XRenderQueryVersion(display, &major, &minor) || (major == 0 && minor < 6)) return false;
  const XRenderPictFormat* format = XRenderFindVisualFormat(display, visual);
  // Only visuals whose pixels hold their colours directly qualify; those with a palette are turned
  // down.
  return format != nullptr && format->type == PictTypeDirect;
}

X11EnlargedPicture::X11EnlargedPicture(::Display* display, Window window, Visual* visual, int depth,
                                       int source_width, int source_height,
                                       const PixelRect& picture_in_window)
    : display_(display),
      source_width_(std::max(1, source_width)),
      source_height_(std::max(1, source_height)),
      picture_in_window_(picture_in_window) {
  XRenderPictFormat* format = XRenderFindVisualFormat(display_, visual);
  pixmap_ = XCreatePixmap(display_, window, static_cast<unsigned>(source_width_),
                          static_cast<unsigned>(source_height_), static_cast<unsigned>(depth));
  XRenderPictureAttributes attributes{};
  // The edge pixels reach to the edge of the enlarged picture, rather than fading to black.
  attributes.repeat = RepeatPad;
  source_ = XRenderCreatePicture(display_, pixmap_, format, CPRepeat, &attributes);
  target_ = XRenderCreatePicture(display_, window, format, 0, nullptr);
  // The transform maps the window's pixels to the picture's.
  const double across = static_cast<double>(source_width_) / std::max(1, picture_in_window_.width);
  const double down = static_cast<double>(source_height_) / std::max(1, picture_in_window_.height);
  // For a 320x200 picture shown at 1280x800 both factors are 0.25, so column 400 of the enlarged
  // picture reads column 100 of the pixmap.
  XTransform transform{
      {{XDoubleToFixed(across), 0, 0}, {0, XDoubleToFixed(down), 0}, {0, 0, XDoubleToFixed(1.0)}}};
  XRenderSetPictureTransform(display_, source_, &transform);
  XRenderSetPictureFilter(display_, source_, const_cast<char*>(FilterBilinear), nullptr, 0);
}

// The connection must still be open here; this object uses it but does not close it.
X11EnlargedPicture::~X11EnlargedPicture() {
  XRenderFreePicture(display_, target_);
  XRenderFreePicture(display_, source_);
  XFreePixmap(display_, pixmap_);
}

void X11EnlargedPicture::Show(const PixelRect& window_part) {
  // A negative size would turn into a huge one in the unsigned casts below.
  if (window_part.width <= 0 || window_part.height <= 0) return;
  // The source position is given in enlarged pixels, before the transform: with the picture at
  // left 100, a part at left 140 starts at 40, which a factor of 0.25 maps to column 10.
  XRenderComposite(
      display_, PictOpSrc, source_, None, target_, window_part.left - picture_in_window_.left,
      window_part.top - picture_in_window_.top, 0, 0, window_part.left, window_part.top,
      static_cast<unsigned>(window_part.width), static_cast<unsigned>(window_part.height));
}

}  // namespace vonkel::platform
