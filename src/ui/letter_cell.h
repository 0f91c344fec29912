#pragma once
// A letter-cell shape: a filled rectangle with a thin silver border and one centred caption
// in bold black type.

#include <string>

#include "ui/color.h"
#include "ui/control.h"

namespace vonkel::ui {

class LetterCell : public Control {
 public:
  using Control::Control;

  static constexpr int kBorderWidth = 2;
  static constexpr Color kBorderColor = kSilver;
  // Character (em) height of the caption, in pixels.
  static constexpr int kCaptionEm = 19;
  static constexpr Color kCaptionColor = kWindowText;

  Color fill() const { return fill_; }
  void SetFill(Color fill);

  const std::string& caption() const { return caption_; }
  void SetCaption(std::string caption);

 protected:
  void Paint(Canvas& canvas, const Rect& area, const Rect& clip) override;

 private:
  Color fill_ = kWhite;
  std::string caption_;
};

}  // namespace vonkel::ui
