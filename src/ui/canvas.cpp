/*
 * Composes colours and pictures in software into one row-major pixel array. Each drawing call cuts
 * its target down to the clip and the canvas before the loops start, so those index pixels without
 * further checks. Translucent colours go through Blend, which stores an opaque result. While a
 * keeper list is set, DrawImage also records in it the decoded pixels of pictures that are decoded
 * on demand.
 */
#include "ui/canvas.h"

#include <algorithm>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8
#include "stb_image_write.h"

namespace vonkel::ui {

Canvas::Canvas(int width, int height, Color fill) {
  Resize(width, height, fill);
}

void Canvas::Resize(int width, int height, Color fill) {
  // Every old pixel is replaced by the fill colour, so the caller has to repaint the whole canvas
  // afterwards.
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * height, fill);
}

void Canvas::Fill(const Rect& area, Color color, const Rect& clip) {
  const Rect r = area.intersect(clip).intersect(bounds());
  if (r.empty()) return;
  const int alpha = AlphaOf(color);
  for (int y = r.top; y < r.bottom(); ++y) {
    Color* row = &pixels_[static_cast<size_t>(y) * width_];
    for (int x = r.left; x < r.right(); ++x) {
      if (alpha == 255) {
        row[x] = color;
      } else {
        Blend(row[x], color, 255);
      }
    }
  }
}

void Canvas::Blend(Color& dst, Color src, int opacity) {
  // The source alpha and the opacity multiply: 128 drawn at opacity 128 gives 128 * 128 / 255 =
  // 64, about a quarter.
  const int a = AlphaOf(src) * opacity / 255;
  if (a <= 0) return;
  if (a >= 255) {
    dst = src | 0xFF000000u;
    return;
  }
  // Adding 127 rounds to the nearest value: a red of 10 at a = 64 over 0 gives (640 + 127) / 255 =
  // 3, where plain division would give 2.
  const int inv = 255 - a;
  const int r = (RedOf(src) * a + RedOf(dst) * inv + 127) / 255;
  const int g = (GreenOf(src) * a + GreenOf(dst) * inv + 127) / 255;
  const int b = (BlueOf(src) * a + BlueOf(dst) * inv + 127) / 255;
  dst = Rgb(r, g, b);
}

void Canvas::DrawImage(const Image& image, const Rect& dest, const Rect& clip, int opacity) {
  if (image.width <= 0 || image.height <= 0 || dest.empty() || opacity <= 0) return;
  const Rect r = dest.intersect(clip).intersect(bounds());
  if (r.empty()) {
    // Out of this paint's way but still on the screen: kept if decoded, never decoded for it.
    Keep(image, image.PixelsIfDecoded());
    return;
  }
  const SharedPixels pixels = image.Pixels();
  if (!pixels) return;
  Keep(image, pixels);
  const bool unscaled = dest.width == image.width && dest.height == image.height;
  for (int y = r.top; y < r.bottom(); ++y) {
    // Offsets count from dest, not from the clipped r, so a partial repaint picks the same source
    // pixels as a full one. Scaled offsets round down: a picture of 100 rows drawn 50 high takes
    // row 10 * 100 / 50 = 20 for offset 10.
    const int sy =
        unscaled
            ? y - dest.top
            : static_cast<int>(static_cast<long long>(y - dest.top) * image.height / dest.height);
    const Color* src_row = &pixels[static_cast<size_t>(sy) * image.width];
    Color* dst_row = &pixels_[static_cast<size_t>(y) * width_];
    for (int x = r.left; x < r.right(); ++x) {
      const int sx =
          unscaled
              ? x - dest.left
              : static_cast<int>(static_cast<long long>(x - dest.left) * image.width / dest.width);
      Blend(dst_row[x], src_row[sx], opacity);
    }
  }
}

void Canvas::Keep(const Image& image, const SharedPixels& pixels) {
  if (keeper_ == nullptr || !pixels || !image.decoded_on_demand()) return;
  if (std::find(keeper_->begin(), keeper_->end(), pixels) == keeper_->end()) {
    keeper_->push_back(pixels);
  }
}

// The four strips are laid inwards from the edges: with thickness 2 and height 20 the bottom one
// starts at top + 18.
void Canvas::FrameRect(const Rect& area, int thickness, Color color, const Rect& clip) {
  Fill({area.left, area.top, area.width, thickness}, color, clip);
  Fill({area.left, area.bottom() - thickness, area.width, thickness}, color, clip);
  Fill({area.left, area.top, thickness, area.height}, color, clip);
  Fill({area.right() - thickness, area.top, thickness, area.height}, color, clip);
}

bool Canvas::SavePng(const std::string& path) const {
  // Three bytes a pixel without padding, hence the row stride of width_ * 3 below; alpha is
  // dropped.
  std::vector<unsigned char> rgb(static_cast<size_t>(width_) * height_ * 3);
  for (size_t i = 0; i < pixels_.size(); ++i) {
    rgb[i * 3] = static_cast<unsigned char>(RedOf(pixels_[i]));
    rgb[i * 3 + 1] = static_cast<unsigned char>(GreenOf(pixels_[i]));
    rgb[i * 3 + 2] = static_cast<unsigned char>(BlueOf(pixels_[i]));
  }
  return stbi_write_png(path.c_str(), width_, height_, 3, rgb.data(), width_ * 3) != 0;
}

}  // namespace vonkel::ui
