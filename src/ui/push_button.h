#pragma once
// A plain push button with a caption (used by the message boxes).

#include <string>

#include "ui/control.h"

namespace vonkel::ui {

class PushButton : public Control {
 public:
  PushButton(Control* parent, std::string name, std::string caption);
  // The caption without the '&' that marks the access letter, and that letter (upper case).
  std::string display_caption() const;
  char access_letter() const;
  bool is_default = false;

 protected:
  void Paint(Canvas& canvas, const Rect& area, const Rect& clip) override;

 private:
  std::string caption_;
  bool hot_ = false;
  bool down_ = false;
};

}  // namespace vonkel::ui
