#pragma once
// A picture button that cross-fades from its first picture to its second while the pointer is
// over it, and back when the pointer leaves.

#include "ui/control.h"
#include "ui/image.h"
#include "ui/timer.h"

namespace vonkel::ui {

class FadingButton : public Control {
 public:
  FadingButton(Control* parent, std::string name);

  void SetPictures(ImagePtr first, ImagePtr second);
  // How long a whole fade takes, in milliseconds.
  int fade_duration_ms = 250;
  bool stretch_to_fit = false;

  // 0 shows the first picture, 255 the second.
  int blend() const { return blend_; }

 protected:
  void Paint(Canvas& canvas, const Rect& area, const Rect& clip) override;

 private:
  void StartFade(bool towards_second);
  void Step();

  ImagePtr first_;
  ImagePtr second_;
  int blend_ = 0;
  bool towards_second_ = false;
  std::int64_t fade_started_ = 0;
  int fade_from_ = 0;
  // Runs only during a fade, at about the display's frame rate.
  Timer frame_timer_;
};

}  // namespace vonkel::ui
