#pragma once
// Decoded pictures: 32-bit pixels with straight alpha.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/color.h"

namespace vonkel::ui {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Color> pixels;  // row-major, width * height

  Color at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

using ImagePtr = std::shared_ptr<const Image>;

// Decodes a JPEG, PNG, GIF (first frame) or BMP picture. Throws std::runtime_error with the
// decoder's reason when the bytes are not a picture it can read.
ImagePtr DecodeImage(std::span<const unsigned char> bytes);

// Reads and decodes a picture file (path resolved case-blind). Throws std::runtime_error
// naming the file when it cannot be read or decoded.
ImagePtr LoadImageFile(const std::string& path);

// A built-in picture, decoded once and shared; throws std::runtime_error for an unknown name.
ImagePtr Artwork(std::string_view name);

}  // namespace vonkel::ui
