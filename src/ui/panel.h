#pragma once
// A flat panel: a filled rectangle that holds other controls.

#include <string>

#include "ui/color.h"
#include "ui/control.h"

namespace vonkel::ui {

class Panel : public Control {
 public:
  using Control::Control;
  Color color = kButtonFace;
  // Kept for the design; the panels here carry a single space, so nothing is drawn for it.
  std::string caption;

 protected:
  void Paint(Canvas& canvas, const Rect& area, const Rect& clip) override;
};

// A line of text.
class Label : public Control {
 public:
  using Control::Control;
  void SetText(std::string text);
  const std::string& text() const { return text_; }
  Color color = kWindowText;
  int em_pixels = 15;
  bool bold = false;
  bool centred = false;

 protected:
  void Paint(Canvas& canvas, const Rect& area, const Rect& clip) override;

 private:
  std::string text_;
};

}  // namespace vonkel::ui
