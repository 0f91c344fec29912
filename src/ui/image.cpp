/*
 * Turns encoded pictures into 0xAARRGGBB pixels and governs how long those stay in memory.
 * DecodeImage and LoadImageFile decode at once and the Image holds the result; Artwork reads only
 * the header and leaves decoding to the first request for pixels. An Image has a strong pointer
 * for pixels it must keep and a weak one for pixels that live only as long as a caller holds them.
 * Its mutex guards both.
 */
#include "ui/image.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "platform/package_file.h"
#include "ui/artwork.h"
#include "ui/jpeg_pixels.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include "stb_image.h"

namespace vonkel::ui {

namespace {

// Decodes into the decoder's own buffer and turns its RGBA bytes into colours where they lie:
// no second picture-sized buffer is filled and copied.
SharedPixels DecodePixels(std::span<const unsigned char> bytes, int& width, int& height) {
  // An empty result means the JPEG decoder declined the bytes, and stb_image tries them next; an
  // exception from it goes straight to the caller.
  if (std::optional<SharedPixels> jpeg = DecodeJpegPixels(bytes, width, height)) return *jpeg;
  int channels = 0;
  // The final 4 asks for RGBA whatever channels the file has, so each pixel takes four bytes, the
  // size of a Color.
  stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                        &height, &channels, 4);
  if (data == nullptr) throw std::runtime_error(stbi_failure_reason());
  const size_t count = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < count; ++i) {
    unsigned char* p = data + i * 4;
    // Bytes 11 22 33 FF (hex) become 0xFF112233. All four are read before the copy overwrites
    // them.
    const Color color = (static_cast<Color>(p[3]) << 24) | (static_cast<Color>(p[0]) << 16) |
                        (static_cast<Color>(p[1]) << 8) | p[2];
    std::memcpy(p, &color, sizeof color);
  }
  // The buffer belongs to stb_image, so it must go back through stbi_image_free and not delete[].
  return SharedPixels(reinterpret_cast<const Color*>(data),
                      [](const Color* pixels) { stbi_image_free(const_cast<Color*>(pixels)); });
}

// A built-in picture's size, read from its header alone.
ImagePtr DeferredArtwork(std::string_view name, std::span<const unsigned char> bytes) {
  int width = 0, height = 0, channels = 0;
  if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                            &channels) == 0) {
    throw std::runtime_error("cannot read the built-in picture " + std::string(name) + " (" +
                             stbi_failure_reason() + ")");
  }
  // Captures the span, not a copy of the bytes, so these must outlive the picture.
  return std::make_shared<Image>(width, height, [bytes, width, height] {
    int decoded_width = 0, decoded_height = 0;
    SharedPixels pixels = DecodePixels(bytes, decoded_width, decoded_height);
    // Callers already have the header's size and index the pixels by it; a smaller decoded buffer
    // would be read past its end.
    if (decoded_width != width || decoded_height != height) {
      throw std::runtime_error("a built-in picture decodes to another size than its header's");
    }
    return pixels;
  });
}

}  // namespace

Image::Image(int width, int height, std::vector<Color> pixels) : width(width), height(height) {
  if (pixels.size() != static_cast<size_t>(width) * height) {
    throw std::invalid_argument("a picture needs width * height pixels");
  }
  auto owner = std::make_shared<std::vector<Color>>(std::move(pixels));
  // Shares ownership of the vector while pointing at its first element, so the pixels are not
  // copied again.
  kept_ = SharedPixels(owner, owner->data());
}

Image::Image(int width, int height, SharedPixels pixels)
    : width(width), height(height), kept_(std::move(pixels)) {}

Image::Image(int width, int height, Decoder decode)
    : width(width), height(height), decode_(std::move(decode)) {}

// The lock is held through decoding, so threads asking at the same time share one decode.
SharedPixels Image::Pixels() const {
  std::lock_guard lock(mutex_);
  return PixelsLocked();
}

// The caller must hold mutex_. Tries the kept pixels, then those someone else still holds, then
// the decoder; null when there is none of these.
SharedPixels Image::PixelsLocked() const {
  if (kept_) return kept_;
  if (SharedPixels pixels = decoded_.lock()) return pixels;
  if (!decode_) return nullptr;
  SharedPixels pixels = decode_();
  decoded_ = pixels;
  return pixels;
}

// Never starts a decode, but waits for one already running in another thread, since that holds the
// lock.
SharedPixels Image::PixelsIfDecoded() const {
  std::lock_guard lock(mutex_);
  return kept_ ? kept_ : decoded_.lock();
}

Color Image::at(int x, int y) const {
  std::lock_guard lock(mutex_);
  // Without keeping the pixels, a loop over single pixels could decode the picture anew on each
  // call.
  if (!kept_) kept_ = PixelsLocked();
  // No range check: x and y must lie inside the picture. With width 10, (3, 2) is element 23.
  return kept_[static_cast<size_t>(y) * width + x];
}

ImagePtr DecodeImage(std::span<const unsigned char> bytes) {
  if (bytes.empty()) throw std::runtime_error("empty picture file");
  // When the header cannot be read the limit is skipped, and DecodePixels reports the reason. The
  // product is taken in 64 bits, as 70000 * 70000 overflows an int.
  int width = 0, height = 0, channels = 0;
  // The declared size decides before any pixel memory is taken.
  if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                            &channels) &&
      static_cast<std::int64_t>(width) * height > platform::kPicturePixelLimit) {
    throw std::runtime_error("too many pixels");
  }
  SharedPixels pixels = DecodePixels(bytes, width, height);
  return std::make_shared<Image>(width, height, std::move(pixels));
}

ImagePtr LoadImageFile(const std::string& path) {
  const platform::PackageFile file = platform::ReadPackageFile(path, platform::kPictureFileLimit);
  if (file.status == platform::PackageFileStatus::kMissing) {
    throw std::runtime_error("Cannot open file " + path);
  }
  // Read and decode errors alike are thrown again with the path added.
  try {
    if (!file.read()) throw std::runtime_error(file.reason);
    return DecodeImage(file.bytes);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error("Cannot read the picture " + path + " (" + error.what() + ")");
  }
}

ImagePtr Artwork(std::string_view name) {
  static std::mutex mutex;
  // Weak entries: a picture stays known only while some control still holds it.
  static std::map<std::string, std::weak_ptr<const Image>, std::less<>> cache;
  // Held from lookup to store, so two callers cannot make separate pictures for one name. Only the
  // header is read meanwhile.
  std::lock_guard lock(mutex);
  if (auto it = cache.find(name); it != cache.end()) {
    if (ImagePtr image = it->second.lock()) return image;
  }
  auto bytes = ArtworkBytes(name);
  if (bytes.empty()) throw std::runtime_error("no built-in picture " + std::string(name));
  ImagePtr image = DeferredArtwork(name, bytes);
  // Also replaces an entry whose picture has gone.
  cache[std::string(name)] = image;
  return image;
}

}  // namespace vonkel::ui
