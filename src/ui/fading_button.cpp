/*
 * Moves one blend level between 0 and 255 as the pointer enters and leaves. Either event starts a
 * fade from the present level, and each timer tick works out the new level from the clock, asks
 * for a repaint if it changed and stops the timer at the end. Paint draws the second picture over
 * the first at that level.
 */
#include "ui/fading_button.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/form.h"

namespace vonkel::ui {

namespace {
constexpr int kFrameMs = 16;
}

// The timer needs the application at once, so the parent must already belong to a form.
FadingButton::FadingButton(Control* parent, std::string name)
    : Control(parent, std::move(name)), frame_timer_(parent->form()->app()) {
  cursor = platform::CursorShape::kHand;
  frame_timer_.SetInterval(kFrameMs);
  frame_timer_.on_timer = [this] { Step(); };
  on_mouse_enter = [this] { StartFade(true); };
  on_mouse_leave = [this] { StartFade(false); };
}

void FadingButton::SetPictures(ImagePtr first, ImagePtr second) {
  first_ = std::move(first);
  second_ = std::move(second);
  Invalidate();
}

void FadingButton::StartFade(bool towards_second) {
  towards_second_ = towards_second;
  // Turning back midway starts from the level reached, so the picture does not jump.
  fade_from_ = blend_;
  fade_started_ = form()->app().clock().NowMs();
  frame_timer_.Start();
}

void FadingButton::Step() {
  const std::int64_t elapsed = form()->app().clock().NowMs() - fade_started_;
  const int target = towards_second_ ? 255 : 0;
  // The whole way takes fade_duration_ms; a fade that starts half-way takes half as long.
  const int change =
      fade_duration_ms <= 0 ? 255 : static_cast<int>(elapsed * 255 / fade_duration_ms);
  // After 100 ms of 250 the change is 100 * 255 / 250 = 102. It comes from elapsed time, so late
  // ticks do not lengthen the fade, and the clamp catches an overshoot.
  const int next = towards_second_ ? std::min(target, fade_from_ + change)
                                   : std::max(target, fade_from_ - change);
  if (next != blend_) {
    blend_ = next;
    Invalidate();
  }
  if (blend_ == target) frame_timer_.Stop();
}

void FadingButton::Paint(Canvas& canvas, const Rect& area, const Rect& clip) {
  auto draw = [&](const ImagePtr& picture, int opacity) {
    if (!picture || opacity <= 0) return;
    const Rect dest =
        stretch_to_fit ? area : Rect{area.left, area.top, picture->width, picture->height};
    canvas.DrawImage(*picture, dest, clip, opacity);
  };
  draw(first_, 255);
  draw(second_, blend_);
}

}  // namespace vonkel::ui
