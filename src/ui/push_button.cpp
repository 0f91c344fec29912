/*
 * Draws a push button whose look follows two pointer flags, set by handlers that the constructor
 * installs and that ask for a repaint. An '&' in the stored caption marks the access letter; it is
 * left out of the drawn text and shown as an underline.
 */
#include "ui/push_button.h"

#include "ui/font.h"

namespace vonkel::ui {

PushButton::PushButton(Control* parent, std::string name, std::string caption)
    : Control(parent, std::move(name)), caption_(std::move(caption)) {
  // These four handlers fill the control's own slots, so assigning one of them later replaces the
  // change of look that goes with it.
  on_mouse_enter = [this] {
    hot_ = true;
    Invalidate();
  };
  on_mouse_leave = [this] {
    hot_ = false;
    // Leaving while pressed lifts the button, so it does not look held down with the pointer
    // elsewhere.
    down_ = false;
    Invalidate();
  };
  on_mouse_down = [this] {
    down_ = true;
    Invalidate();
  };
  on_mouse_up = [this] {
    down_ = false;
    Invalidate();
  };
}

std::string PushButton::display_caption() const {
  std::string shown;
  for (char c : caption_) {
    if (c != '&') shown += c;
  }
  return shown;
}

char PushButton::access_letter() const {
  const size_t at = caption_.find('&');
  // 0 stands for no access letter: "OK" has no mark, and "Save&" has nothing after it.
  if (at == std::string::npos || at + 1 >= caption_.size()) return 0;
  char c = caption_[at + 1];
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void PushButton::Paint(Canvas& canvas, const Rect& area, const Rect& clip) {
  const Color face = down_ ? Rgb(204, 228, 247) : hot_ ? Rgb(229, 241, 251) : Rgb(225, 225, 225);
  const Color edge = (is_default || hot_) ? Rgb(0, 120, 215) : Rgb(173, 173, 173);
  canvas.Fill(area, face, clip);
  canvas.FrameRect(area, is_default ? 2 : 1, edge, clip);
  Font* font = Font::Get(FontFace::kSans);
  if (font == nullptr) return;
  const int em = 15;
  const std::string shown = display_caption();
  const int x = area.left + (area.width - font->TextWidth(shown, em)) / 2;
  const int y = area.top + (area.height - font->LineHeight(em)) / 2;
  font->DrawText(canvas, shown, x, y, em, kWindowText, clip);
  // Underline the access letter.
  const size_t at = caption_.find('&');
  if (at != std::string::npos && at + 1 < caption_.size()) {
    // In "E&xit" the mark is at 1, so the line starts after the width of "E" and is as wide as
    // "x".
    const int ux = x + font->TextWidth(std::string_view(caption_).substr(0, at), em);
    const int uw = font->TextWidth(std::string_view(caption_).substr(at + 1, 1), em);
    canvas.Fill({ux, y + font->Ascent(em) + 2, uw, 1}, kWindowText, clip);
  }
}

}  // namespace vonkel::ui
