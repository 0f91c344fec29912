#include "ui/jpeg_pixels.h"

#ifdef VONKEL_HAVE_LIBJPEG

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

namespace vonkel::ui {
namespace {

// The pixels are 0xAARRGGBB words: in memory on this machine, blue, green, red, alpha.
static_assert(std::endian::native == std::endian::little);

struct ErrorTrap {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void Fail(j_common_ptr info) {
  auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
  (*info->err->format_message)(info, trap->message);
  std::longjmp(trap->jump, 1);
}

// Warnings (data cut short, a damaged segment) count, but nothing is printed.
void Quiet(j_common_ptr, int) {}

std::uint64_t PixelBytes(const jpeg_decompress_struct& info) {
  return std::uint64_t{info.image_width} * info.image_height * 4;
}

// A progressive picture is held as coefficients until its last scan: two bytes for each of the
// 64 in every 8 x 8 block of every component, at its own sampling.
std::uint64_t ProgressiveCoefficientBytes(const jpeg_decompress_struct& info) {
  int most_h = 1, most_v = 1;
  for (int c = 0; c < info.num_components; ++c) {
    most_h = std::max(most_h, info.comp_info[c].h_samp_factor);
    most_v = std::max(most_v, info.comp_info[c].v_samp_factor);
  }
  std::uint64_t bytes = 0;
  for (int c = 0; c < info.num_components; ++c) {
    const std::uint64_t across =
        (std::uint64_t{info.image_width} * info.comp_info[c].h_samp_factor + most_h * 8 - 1) /
        (most_h * 8);
    const std::uint64_t down =
        (std::uint64_t{info.image_height} * info.comp_info[c].v_samp_factor + most_v * 8 - 1) /
        (most_v * 8);
    bytes += across * down * 64 * sizeof(JCOEF);
  }
  return bytes;
}

// Below this, a progressive picture's coefficients cost too little to matter.
constexpr std::uint64_t kProgressiveSlack = 16ull * 1024 * 1024;

}  // namespace

std::optional<SharedPixels> DecodeJpegPixels(std::span<const unsigned char> bytes, int& width,
                                             int& height) {
  if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) {
    return std::nullopt;
  }
  jpeg_decompress_struct info{};
  ErrorTrap trap{};
  info.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = Fail;
  trap.manager.emit_message = Quiet;
  // Only plain pointers from here to the end: a long jump skips destructors.
  unsigned char* volatile pixels = nullptr;
  if (setjmp(trap.jump) != 0) {
    // Whatever this decoder finds wrong, the other one judges, as it always has.
    std::free(pixels);
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // CMYK and other models this decoder does not turn into colours are left to the other one.
  const bool converts = info.jpeg_color_space == JCS_GRAYSCALE ||
                        info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB;
  if (!converts) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  if (info.progressive_mode && ProgressiveCoefficientBytes(info) > kProgressiveSlack &&
      ProgressiveCoefficientBytes(info) > PixelBytes(info)) {
    jpeg_destroy_decompress(&info);
    throw std::runtime_error(
        "a progressive JPEG this large needs more than twice its pixels' memory to decode; save "
        "it as a baseline JPEG");
  }
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  pixels = static_cast<unsigned char*>(std::malloc(row_bytes * static_cast<std::size_t>(height)));
  if (pixels == nullptr) {
    jpeg_destroy_decompress(&info);
    throw std::runtime_error("no memory for the picture's pixels");
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels + row_bytes * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  const bool damaged = info.err->num_warnings > 0;
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (damaged) {
    std::free(pixels);
    return std::nullopt;
  }
  return SharedPixels(reinterpret_cast<const Color*>(pixels),
                      [](const Color* p) { std::free(const_cast<Color*>(p)); });
}

}  // namespace vonkel::ui

#else

namespace vonkel::ui {

std::optional<SharedPixels> DecodeJpegPixels(std::span<const unsigned char>, int&, int&) {
  return std::nullopt;
}

}  // namespace vonkel::ui

#endif
