/*
 * Turns characters into small coverage pictures with stb_truetype and blends them onto a canvas.
 * Font::Get builds one shared font per face on first use; measuring and drawing then fetch glyphs
 * from a cache that rasterises each character once per size. Both add up the same rounded
 * advances, so TextWidth agrees with where DrawText ends. The lock in Get covers only the table of
 * fonts, not the glyph cache, so a font is to be used from one thread at a time.
 */
#include "ui/font.h"

#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include "stb_truetype.h"

namespace vonkel::ui {

// Offsets run from the pen position on the baseline to the top left of the bitmap, which has one
// coverage byte per pixel. Coverage stays empty for a character without an outline, such as a
// space, which still moves the pen.
struct Font::Glyph {
  int width = 0, height = 0, x_offset = 0, y_offset = 0, advance = 0;
  std::vector<unsigned char> coverage;
};

struct Font::Impl {
  stbtt_fontinfo info{};
  // Keyed by character and size. Map entries do not move, so a reference from GlyphFor survives
  // later insertions.
  std::map<std::pair<int, int>, Glyph> glyphs;
};

namespace {
std::string_view FontFileName(FontFace face) {
  return face == FontFace::kSansBold ? "LiberationSans-Bold" : "LiberationSans-Regular";
}

// Text is 8-bit; the bytes of the western code page above 127 map to Latin-1 code points.
int CodepointOf(unsigned char c) {
  return c;
}
}  // namespace

Font* Font::Get(FontFace face) {
  static std::mutex mutex;
  static std::map<FontFace, std::unique_ptr<Font>> fonts;
  std::lock_guard lock(mutex);
  auto it = fonts.find(face);
  if (it == fonts.end()) {
    const std::span<const unsigned char> bytes = FontFileBytes(FontFileName(face));
    std::unique_ptr<Font> font;
    if (!bytes.empty()) {
      font.reset(new Font(bytes));
      if (!font->impl_) font.reset();
    }
    // A face that failed to load is stored as a null pointer, so it is not tried again.
    it = fonts.emplace(face, std::move(font)).first;
  }
  return it->second.get();
}

Font::Font(std::span<const unsigned char> data) : data_(data) {
  auto impl = std::make_unique<Impl>();
  // On failure impl_ stays null, which Get checks before it hands the font out; the other methods
  // use impl_ unchecked.
  if (stbtt_InitFont(&impl->info, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0))) {
    impl_ = std::move(impl);
  }
}

Font::~Font() = default;

float Font::Scale(int em_pixels) const {
  // Pixels per font unit: with 2048 units to the em, a size of 16 turns an advance of 1024 units
  // into 8 pixels.
  return stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(em_pixels));
}

int Font::Ascent(int em_pixels) const {
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
  return static_cast<int>(std::lround(ascent * Scale(em_pixels)));
}

int Font::LineHeight(int em_pixels) const {
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
  // Descent is negative below the baseline, so subtracting it adds its depth: 1800 and -400 span
  // 2200 units. The line gap is left out.
  return static_cast<int>(std::lround((ascent - descent) * Scale(em_pixels)));
}

const Font::Glyph& Font::GlyphFor(unsigned char character, int em_pixels) {
  auto key = std::make_pair(static_cast<int>(character), em_pixels);
  auto it = impl_->glyphs.find(key);
  if (it != impl_->glyphs.end()) return it->second;
  Glyph glyph;
  const float scale = Scale(em_pixels);
  const int codepoint = CodepointOf(character);
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&impl_->info, codepoint, &advance, &bearing);
  glyph.advance = static_cast<int>(std::lround(advance * scale));
  unsigned char* bitmap =
      stbtt_GetCodepointBitmap(&impl_->info, scale, scale, codepoint, &glyph.width, &glyph.height,
                               &glyph.x_offset, &glyph.y_offset);
  if (bitmap != nullptr) {
    glyph.coverage.assign(bitmap, bitmap + static_cast<size_t>(glyph.width) * glyph.height);
    stbtt_FreeBitmap(bitmap, nullptr);
  }
  return impl_->glyphs.emplace(key, std::move(glyph)).first->second;
}

int Font::TextWidth(std::string_view text, int em_pixels) {
  int width = 0;
  for (unsigned char c : text) width += GlyphFor(c, em_pixels).advance;
  return width;
}

void Font::DrawText(Canvas& canvas, std::string_view text, int x, int y, int em_pixels, Color color,
                    const Rect& clip) {
  const int baseline = y + Ascent(em_pixels);
  for (unsigned char c : text) {
    const Glyph& glyph = GlyphFor(c, em_pixels);
    if (!glyph.coverage.empty()) {
      std::vector<Color> pixels(glyph.coverage.size());
      for (size_t i = 0; i < glyph.coverage.size(); ++i) {
        // Coverage becomes the alpha, which smooths the edges; the alpha of the text colour itself
        // is applied once, as the opacity of the draw below.
        pixels[i] = (static_cast<Color>(glyph.coverage[i]) << 24) | (color & 0xFFFFFF);
      }
      const Image glyph_image(glyph.width, glyph.height, std::move(pixels));
      canvas.DrawImageAt(glyph_image, x + glyph.x_offset, baseline + glyph.y_offset, clip,
                         AlphaOf(color));
    }
    x += glyph.advance;
  }
}

}  // namespace vonkel::ui
