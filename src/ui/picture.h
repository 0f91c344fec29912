#pragma once
// A picture control: shows an image at its top left, stretched to its size, or nothing at all
// (a click area laid over the picture it stands for).

#include "ui/control.h"
#include "ui/image.h"

namespace vonkel::ui {

class Picture : public Control {
 public:
  using Control::Control;

  bool IsPicture() const override { return true; }

  const ImagePtr& picture() const { return picture_; }
  // Takes a picture; with `autosize` on the control takes its size.
  void SetPicture(ImagePtr picture);
  // Shares the picture of another picture control (a copy of the picture, as far as anyone sees).
  void CopyPictureFrom(const Picture& other) { SetPicture(other.picture_); }

  bool autosize = false;
  bool stretch = false;

 protected:
  void Paint(Canvas& canvas, const Rect& area, const Rect& clip) override;

 private:
  ImagePtr picture_;
};

}  // namespace vonkel::ui
