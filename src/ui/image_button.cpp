/*
 * Draws one of three pictures according to two flags, hovered and down, and runs a tooltip from a
 * timer. The constructor installs the mouse handlers that set the flags; each change of a flag
 * asks for a repaint. Entering or moving restarts the timer, whose tick shows the tooltip, while
 * leaving or pressing stops the timer and hides it.
 */
#include "ui/image_button.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/font.h"
#include "ui/form.h"

namespace vonkel::ui {

namespace {
constexpr Color kHintBackground = Rgb(255, 255, 225);
constexpr Color kHintEdge = Rgb(118, 118, 118);
constexpr Color kHintText = kWindowText;
constexpr int kHintEm = 12;
constexpr int kHintPadX = 4;
constexpr int kHintPadY = 2;
// The tooltip sits below the pointer's picture, or above the pointer when there is no room.
constexpr int kPointerHeight = 20;
constexpr int kAbovePointerGap = 2;
}  // namespace

// The tooltip: a pale yellow box with a thin edge and one line of text.
class HintBox : public Control {
 public:
  using Control::Control;

  // Fits the box to the text and keeps its position. Without a font it still gets a size: 0 + 2 *
  // 4 = 8 wide and 12 + 2 * 2 = 16 high.
  void SetText(const std::string& text) {
    text_ = text;
    Font* font = Font::Get(FontFace::kSans);
    const int text_width = font != nullptr ? font->TextWidth(text_, kHintEm) : 0;
    const int line = font != nullptr ? font->LineHeight(kHintEm) : kHintEm;
    SetBounds({bounds().left, bounds().top, text_width + 2 * kHintPadX, line + 2 * kHintPadY});
    Invalidate();
  }

 protected:
  void Paint(Canvas& canvas, const Rect& area, const Rect& clip) override {
    canvas.Fill(area, kHintBackground, clip);
    canvas.FrameRect(area, 1, kHintEdge, clip);
    if (Font* font = Font::Get(FontFace::kSans)) {
      font->DrawText(canvas, text_, area.left + kHintPadX, area.top + kHintPadY, kHintEm, kHintText,
                     clip);
    }
  }

 private:
  std::string text_;
};

// The parent must already belong to a form, which supplies the application for the timer. The
// handlers set here are the button's own behaviour; assigning another to the same event replaces
// it.
ImageButton::ImageButton(Control* parent, std::string name)
    : Control(parent, std::move(name)), hint_timer_(parent->form()->app()) {
  hint_timer_.SetInterval(kHintDelayMs);
  hint_timer_.on_timer = [this] { ShowHint(); };
  on_mouse_enter = [this] {
    SetHovered(true);
    RestartHintDelay();
  };
  on_mouse_leave = [this] {
    // Leaving also lets go of the pressed look: back to the normal picture.
    SetDown(false);
    SetHovered(false);
    HideHint();
  };
  on_mouse_move = [this](int x, int y) {
    pointer_ = {x, y};
    // The pointer has to rest: every move before the tooltip appears starts the wait again.
    if (!hint_showing()) RestartHintDelay();
  };
  // Hiding the tooltip also stops a wait in progress, and no new wait starts until the button is
  // released.
  on_mouse_down = [this] {
    HideHint();
    SetDown(true);
  };
  on_mouse_up = [this] { SetDown(false); };
}

void ImageButton::SetNormalPicture(ImagePtr picture) {
  normal_picture_ = std::move(picture);
  // Takes effect only here, so autosize has to be on before the picture is set.
  if (autosize && normal_picture_) {
    SetBounds({bounds().left, bounds().top, normal_picture_->width, normal_picture_->height});
  }
  Invalidate();
}

void ImageButton::SetHoverPicture(ImagePtr picture) {
  hover_picture_ = std::move(picture);
  Invalidate();
}

void ImageButton::SetPressedPicture(ImagePtr picture) {
  pressed_picture_ = std::move(picture);
  Invalidate();
}

// The pressed look needs both flags, so a button no longer under the pointer shows its normal
// picture.
ImageButton::State ImageButton::state() const {
  if (down_ && hovered_) return State::kDown;
  if (hovered_) return State::kHover;
  return State::kNormal;
}

// A missing hover or pressed picture falls back to the normal one, which may itself be null; Paint
// then draws nothing.
const ImagePtr& ImageButton::shown_picture() const {
  switch (state()) {
    case State::kDown:
      if (pressed_picture_) return pressed_picture_;
      break;
    case State::kHover:
      if (hover_picture_) return hover_picture_;
      break;
    case State::kNormal:
      break;
  }
  return normal_picture_;
}

bool ImageButton::hint_showing() const {
  return hint_box_ != nullptr && hint_box_->visible();
}

Rect ImageButton::hint_bounds() const {
  return hint_showing() ? hint_box_->bounds() : Rect{};
}

void ImageButton::Paint(Canvas& canvas, const Rect& area, const Rect& clip) {
  const ImagePtr& picture = shown_picture();
  if (picture) canvas.DrawImageAt(*picture, area.left, area.top, clip);
}

void ImageButton::SetHovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  Invalidate();
}

void ImageButton::SetDown(bool down) {
  if (down == down_) return;
  down_ = down;
  Invalidate();
}

// Stopping first makes the full delay count again from now.
void ImageButton::RestartHintDelay() {
  hint_timer_.Stop();
  if (!hint.empty() && hovered_ && !down_) hint_timer_.Start();
}

void ImageButton::ShowHint() {
  hint_timer_.Stop();
  Form* owner = form();
  // Checked again because the hint or the button's state may have changed during the wait.
  if (owner == nullptr || hint.empty() || !hovered_ || !Showing()) return;
  if (hint_box_ == nullptr) {
    // Made on first use, when the form is complete, so that it lies above all its controls.
    hint_box_ = Make<HintBox>(owner, name() + "_hint");
    hint_box_->Hide();
  }
  // Comes before the placing below, which needs the box's new size.
  hint_box_->SetText(hint);
  const Rect mine = FormBounds();
  const Point at{mine.left + pointer_.x, mine.top + pointer_.y};
  const int form_width = owner->bounds().width;
  const int form_height = owner->bounds().height;
  const Rect size = hint_box_->bounds();
  int top = at.y + kPointerHeight;
  // In a form 300 high, a pointer at y = 290 and a box 19 high would reach 329, so the box goes
  // above, at 290 - 2 - 19 = 269.
  if (top + size.height > form_height) top = at.y - kAbovePointerGap - size.height;
  // The inner max keeps the upper limit from falling below 0 when the box is wider than the form,
  // which std::clamp does not allow.
  const int left = std::clamp(at.x, 0, std::max(0, form_width - size.width));
  hint_box_->SetBounds({left, std::max(0, top), size.width, size.height});
  hint_box_->Show();
}

void ImageButton::HideHint() {
  hint_timer_.Stop();
  if (hint_box_ != nullptr) hint_box_->Hide();
}

}  // namespace vonkel::ui
