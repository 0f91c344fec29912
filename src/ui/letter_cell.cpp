#include "ui/letter_cell.h"

#include <utility>

#include "ui/font.h"

namespace vonkel::ui {

void LetterCell::SetFill(Color fill) {
  if (fill == fill_) return;
  fill_ = fill;
  Invalidate();
}

void LetterCell::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Invalidate();
}

void LetterCell::Paint(Canvas& canvas, const Rect& area, const Rect& clip) {
  canvas.Fill(area, fill_, clip);
  canvas.FrameRect(area, kBorderWidth, kBorderColor, clip);
  if (caption_.empty()) return;
  Font* font = Font::Get(FontFace::kSansBold);
  if (font == nullptr) return;
  // Centred both ways on the whole line box, as a one-line caption is on the desktop.
  const int x = area.left + (area.width - font->TextWidth(caption_, kCaptionEm)) / 2;
  const int y = area.top + (area.height - font->LineHeight(kCaptionEm)) / 2;
  font->DrawText(canvas, caption_, x, y, kCaptionEm, kCaptionColor, clip);
}

}  // namespace vonkel::ui
