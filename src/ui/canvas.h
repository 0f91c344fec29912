#pragma once
// An off-screen RGB canvas that forms are composed into.

#include <string>
#include <vector>

#include "platform/frame_memory.h"
#include "ui/color.h"
#include "ui/geometry.h"
#include "ui/image.h"

namespace vonkel::ui {

// The pixels of a canvas, in memory meant for whole frames.
using CanvasPixels = std::vector<Color, platform::FrameAllocator<Color>>;

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height, Color fill = kBlack);

  int width() const { return width_; }
  int height() const { return height_; }
  const CanvasPixels& pixels() const { return pixels_; }
  Color at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  void Resize(int width, int height, Color fill = kBlack);

  // Every drawing call is limited to `clip` (and to the canvas).
  void Fill(const Rect& area, Color color, const Rect& clip);
  // Draws `image` scaled to `dest` (nearest pixel), blended by its alpha times `opacity` (0-255).
  void DrawImage(const Image& image, const Rect& dest, const Rect& clip, int opacity = 255);
  // Blends `image` over itself at (x, y) without scaling.
  void DrawImageAt(const Image& image, int x, int y, const Rect& clip, int opacity = 255) {
    DrawImage(image, {x, y, image.width, image.height}, clip, opacity);
  }
  void FrameRect(const Rect& area, int thickness, Color color, const Rect& clip);

  // While set, the pixels of every picture drawn that is decoded on demand are added to
  // `keeper` (once each), so that whoever paints can keep them in memory.
  void KeepDrawnPicturesIn(std::vector<SharedPixels>* keeper) { keeper_ = keeper; }

  Rect bounds() const { return {0, 0, width_, height_}; }

  // Writes the canvas (or a part) as a PNG file; false when it cannot be written.
  bool SavePng(const std::string& path) const;

 private:
  void Blend(Color& dst, Color src, int opacity);
  void Keep(const Image& image, const SharedPixels& pixels);

  int width_ = 0;
  int height_ = 0;
  CanvasPixels pixels_;
  std::vector<SharedPixels>* keeper_ = nullptr;
};

}  // namespace vonkel::ui
