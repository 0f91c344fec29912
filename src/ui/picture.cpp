/*
 * Keeps a shared image and draws it at its own size or stretched over the control.
 */
#include "ui/picture.h"

namespace vonkel::ui {

void Picture::SetPicture(ImagePtr picture) {
  // Asked for before and after the change, since autosize can alter the bounds: both the old area
  // and the new one need painting.
  Invalidate();
  picture_ = std::move(picture);
  if (autosize && picture_) {
    SetBounds({bounds().left, bounds().top, picture_->width, picture_->height});
  }
  Invalidate();
}

void Picture::Paint(Canvas& canvas, const Rect& area, const Rect& clip) {
  if (!picture_) return;
  const Rect dest = stretch ? area : Rect{area.left, area.top, picture_->width, picture_->height};
  canvas.DrawImage(*picture_, dest, clip);
}

}  // namespace vonkel::ui
