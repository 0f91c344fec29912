#pragma once
// A picture button with three pictures: normal, under the pointer and held down, and a hint
// that appears as a small tooltip once the pointer has rested on it for a moment.

#include <string>

#include "ui/control.h"
#include "ui/image.h"
#include "ui/timer.h"

namespace vonkel::ui {

class HintBox;

class ImageButton : public Control {
 public:
  ImageButton(Control* parent, std::string name);

  // The normal picture, also the one shown at first; with `autosize` on the button takes its size.
  void SetNormalPicture(ImagePtr picture);
  // The picture while the pointer is over the button.
  void SetHoverPicture(ImagePtr picture);
  // The picture while a mouse button is held down on it.
  void SetPressedPicture(ImagePtr picture);
  bool autosize = false;

  // Shown in a tooltip after the pointer rests on the button; empty: no tooltip.
  std::string hint;
  static constexpr int kHintDelayMs = 500;

  enum class State { kNormal, kHover, kDown };
  State state() const;
  // The picture drawn for the current state.
  const ImagePtr& shown_picture() const;
  bool hint_showing() const;
  // The tooltip's rectangle on the form (empty while it is hidden).
  Rect hint_bounds() const;

 protected:
  void Paint(Canvas& canvas, const Rect& area, const Rect& clip) override;

 private:
  void SetHovered(bool hovered);
  void SetDown(bool down);
  void RestartHintDelay();
  void ShowHint();
  void HideHint();

  ImagePtr normal_picture_;
  ImagePtr hover_picture_;
  ImagePtr pressed_picture_;
  bool hovered_ = false;
  bool down_ = false;
  Point pointer_;  // last pointer position, control coordinates
  Timer hint_timer_;
  // Lives on the form, above every control there when it first appears; the form owns it.
  HintBox* hint_box_ = nullptr;
};

}  // namespace vonkel::ui
