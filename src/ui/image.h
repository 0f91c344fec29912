#pragma once
// Pictures: 32-bit pixels with straight alpha, either at hand or decoded when first needed.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/color.h"

namespace vonkel::ui {

// Row-major pixels, width * height of them; whoever holds the pointer keeps them in memory.
using SharedPixels = std::shared_ptr<const Color[]>;

class Image {
 public:
  using Decoder = std::function<SharedPixels()>;

  // A picture whose pixels are at hand.
  Image(int width, int height, std::vector<Color> pixels);
  Image(int width, int height, SharedPixels pixels);
  // A picture decoded only when its pixels are asked for. The pixels stay in memory while
  // someone holds them and are decoded again after that, so a picture nobody shows costs
  // only its size.
  Image(int width, int height, Decoder decode);
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  int width = 0;
  int height = 0;

  bool decoded_on_demand() const { return static_cast<bool>(decode_); }
  // The pixels, decoded now if nobody holds them.
  SharedPixels Pixels() const;
  // The pixels if they are in memory now, without decoding; null otherwise.
  SharedPixels PixelsIfDecoded() const;
  // One pixel. Keeps the pixels in memory for as long as the picture lives.
  Color at(int x, int y) const;

 private:
  SharedPixels PixelsLocked() const;

  Decoder decode_;
  mutable std::mutex mutex_;
  mutable SharedPixels kept_;
  mutable std::weak_ptr<const Color[]> decoded_;
};

using ImagePtr = std::shared_ptr<const Image>;

// Decodes a JPEG, PNG, GIF (first frame) or BMP picture. Throws std::runtime_error with the
// decoder's reason when the bytes are not a picture it can read.
ImagePtr DecodeImage(std::span<const unsigned char> bytes);

// Reads and decodes the picture file at `path`, a path already found (FindPackageFile), not
// matched case-blind again. Throws std::runtime_error
// naming the file when it cannot be read or decoded.
ImagePtr LoadImageFile(const std::string& path);

// A built-in picture, shared while anyone holds it and decoded when it is first drawn; throws
// std::runtime_error for an unknown name.
ImagePtr Artwork(std::string_view name);

}  // namespace vonkel::ui
