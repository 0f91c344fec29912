#pragma once
// Things a package folder may hold in place of a media file: a pipe, a huge sparse file, a
// picture that declares more pixels than it holds.

#include <stb_image_write.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vonkel::testing {

// A file of `size` bytes that takes no room on the disk (and `size` of zero bytes when read).
inline void MakeSparseFile(const std::filesystem::path& path, std::uintmax_t size) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).flush();
  std::filesystem::resize_file(path, size);
}

#ifndef _WIN32
// A named pipe with no writer: opening it for reading the ordinary way waits for ever.
inline bool MakeFifo(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  return ::mkfifo(path.c_str(), 0600) == 0;
}
#endif

// A small, valid JPEG whose header declares `width` x `height` pixels (at most 65535 each):
// a decoder that trusts the header asks for width x height x 4 bytes.
inline std::vector<std::uint8_t> JpegDeclaring(int width, int height) {
  constexpr int kSide = 16;
  std::vector<std::uint8_t> rgb(kSide * kSide * 3, 128);
  std::vector<std::uint8_t> jpeg;
  stbi_write_jpg_to_func(
      [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        auto* bytes = static_cast<std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
      },
      &jpeg, kSide, kSide, 3, rgb.data(), 90);
  // The frame header (FF C0): length (2 bytes), precision (1), height (2), width (2).
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height & 0xFF);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(width & 0xFF);
      break;
    }
  }
  return jpeg;
}

}  // namespace vonkel::testing
