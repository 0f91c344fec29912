/*
 * Paints filled rectangles and lines of text, the text only when its font can be had.
 */
#include "ui/panel.h"

#include "ui/font.h"

namespace vonkel::ui {

void Panel::Paint(Canvas& canvas, const Rect& area, const Rect& clip) {
  canvas.Fill(area, color, clip);
}

void Label::SetText(std::string text) {
  // Setting the same text again costs no repaint.
  if (text == text_) return;
  text_ = std::move(text);
  Invalidate();
}

void Label::Paint(Canvas& canvas, const Rect& area, const Rect& clip) {
  Font* font = Font::Get(bold ? FontFace::kSansBold : FontFace::kSans);
  if (font == nullptr) return;
  // Several lines, split at '\n', each centred or left aligned.
  int y = area.top;
  size_t start = 0;
  // `<=` lets an empty last line through: "a\n" gives "a" and then "", and the step to end + 1
  // finally passes the size and ends the loop.
  while (start <= text_.size()) {
    size_t end = text_.find('\n', start);
    if (end == std::string::npos) end = text_.size();
    const std::string_view line(text_.data() + start, end - start);
    int x = area.left;
    if (centred) x += (area.width - font->TextWidth(line, em_pixels)) / 2;
    font->DrawText(canvas, line, x, y, em_pixels, color, clip);
    y += font->LineHeight(em_pixels) + 2;
    start = end + 1;
  }
}

}  // namespace vonkel::ui
