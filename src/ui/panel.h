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
  std::string caption;  // drawn centred; a single space draws nothing visible
  bool double_buffered = false;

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
