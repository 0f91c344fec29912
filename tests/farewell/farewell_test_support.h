#pragma once
// Helpers for the farewell window's tests: a scratch folder, pictures made on the spot (in
// memory or as JPEG files), and pixel reading from the headless screen.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "stb_image_write.h"
#include "support/doubles/headless_video.h"
#include "ui/color.h"
#include "ui/image.h"

namespace vonkel::farewell_test {

class TempFolder {
 public:
  TempFolder() {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() /
            ("vonkel-farewell-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder with a trailing separator, as the program's folder values are written.
  std::string folder() const { return path_.string() + "/"; }
  std::string PathOf(std::string_view name) const { return folder() + std::string(name); }

  void WriteBytes(std::string_view name, std::string_view bytes) const {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path path_;
};

using PixelAt = std::function<ui::Color(int x, int y)>;

inline ui::ImagePtr MakeImage(int width, int height, const PixelAt& pixel) {
  std::vector<ui::Color> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = pixel(x, y);
  }
  return std::make_shared<ui::Image>(width, height, std::move(pixels));
}

inline ui::ImagePtr SolidImage(int width, int height, ui::Color color) {
  return MakeImage(width, height, [color](int, int) { return color; });
}

// Every pixel names its own position: red and green are x and y modulo 256, blue their
// multiples of 256 (x in the low four bits), so a screen pixel tells which picture pixel it is.
inline ui::Color CoordinateColor(int x, int y) {
  return ui::Rgb(x & 0xFF, y & 0xFF, (x >> 8) | ((y >> 8) << 4));
}
inline ui::Point CoordinateOf(ui::Color c) {
  return {ui::RedOf(c) | ((ui::BlueOf(c) & 0x0F) << 8),
          ui::GreenOf(c) | ((ui::BlueOf(c) >> 4) << 8)};
}

// Writes a JPEG file (quality 95) of the given size and colours.
inline void WriteJpeg(const std::string& path, int width, int height, const PixelAt& pixel) {
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const ui::Color c = pixel(x, y);
      unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<unsigned char>(ui::RedOf(c));
      p[1] = static_cast<unsigned char>(ui::GreenOf(c));
      p[2] = static_cast<unsigned char>(ui::BlueOf(c));
    }
  }
  if (stbi_write_jpg(path.c_str(), width, height, 3, rgb.data(), 95) == 0) std::abort();
}

inline void WriteSolidJpeg(const std::string& path, int width, int height, ui::Color color) {
  WriteJpeg(path, width, height, [color](int, int) { return color; });
}

// A copy of the whole headless screen, read pixel by pixel without alpha.
class ScreenCopy {
 public:
  explicit ScreenCopy(const platform::HeadlessVideo& video)
      : pixels_(video.Screen()), width_(video.screen().width) {}
  ui::Color at(int x, int y) const {
    return pixels_[static_cast<size_t>(y) * width_ + x] & 0x00FFFFFFu;
  }

 private:
  std::vector<std::uint32_t> pixels_;
  int width_;
};

// The screen pixel at (x, y), without its alpha.
inline ui::Color ScreenPixel(const platform::HeadlessVideo& video, int x, int y) {
  return ScreenCopy(video).at(x, y);
}

// True when two colours differ by at most `tolerance` in every channel (JPEG is lossy).
inline bool Near(ui::Color a, ui::Color b, int tolerance = 12) {
  return std::abs(ui::RedOf(a) - ui::RedOf(b)) <= tolerance &&
         std::abs(ui::GreenOf(a) - ui::GreenOf(b)) <= tolerance &&
         std::abs(ui::BlueOf(a) - ui::BlueOf(b)) <= tolerance;
}

inline ui::Color NoAlpha(ui::Color c) {
  return c & 0x00FFFFFFu;
}

}  // namespace vonkel::farewell_test
