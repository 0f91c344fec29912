#pragma once
// Text drawing with the Liberation fonts (metric twins of the classic desktop fonts).

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/canvas.h"

namespace vonkel::ui {

enum class FontFace { kSans, kSansBold };

class Font {
 public:
  // The shared font of a face, read from the font files built into the program; nullptr when
  // they hold no usable font of that face (text is then not drawn).
  static Font* Get(FontFace face);

  // Width in pixels of 8-bit text at the given character (em) height.
  int TextWidth(std::string_view text, int em_pixels);
  // Distance from the top of the text line to the baseline, and the full line height.
  int Ascent(int em_pixels) const;
  int LineHeight(int em_pixels) const;
  // Draws 8-bit text with its line top at (x, y).
  void DrawText(Canvas& canvas, std::string_view text, int x, int y, int em_pixels, Color color,
                const Rect& clip);

  ~Font();

 private:
  struct Glyph;
  explicit Font(std::span<const unsigned char> data);
  const Glyph& GlyphFor(unsigned char character, int em_pixels);
  float Scale(int em_pixels) const;

  std::span<const unsigned char> data_;  // built-in bytes, alive for the whole run
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The bytes of the font file built into the program whose name (without ".ttf") is given;
// empty when there is none. Generated at build time from the installed font files.
std::span<const unsigned char> FontFileBytes(std::string_view name);
// Names of every built-in font file.
std::vector<std::string_view> FontFileNames();

}  // namespace vonkel::ui
