#include "ui/image.h"

#include <map>
#include <mutex>
#include <stdexcept>

#include "app/file_names.h"
#include "platform/package_file.h"
#include "ui/artwork.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include "stb_image.h"

namespace vonkel::ui {

ImagePtr DecodeImage(std::span<const unsigned char> bytes) {
  if (bytes.empty()) throw std::runtime_error("empty picture file");
  int width = 0, height = 0, channels = 0;
  // The declared size decides before any pixel memory is taken.
  if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                            &channels) &&
      static_cast<std::int64_t>(width) * height > platform::kPicturePixelLimit) {
    throw std::runtime_error("too many pixels");
  }
  stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                        &height, &channels, 4);
  if (data == nullptr) throw std::runtime_error(stbi_failure_reason());
  auto image = std::make_shared<Image>();
  image->width = width;
  image->height = height;
  image->pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < image->pixels.size(); ++i) {
    const stbi_uc* p = data + i * 4;
    image->pixels[i] = (static_cast<Color>(p[3]) << 24) | (static_cast<Color>(p[0]) << 16) |
                       (static_cast<Color>(p[1]) << 8) | p[2];
  }
  stbi_image_free(data);
  return image;
}

ImagePtr LoadImageFile(const std::string& path) {
  const platform::PackageFile file =
      platform::ReadPackageFile(app::ResolveCase(path), platform::kPictureFileLimit);
  if (file.status == platform::PackageFileStatus::kMissing) {
    throw std::runtime_error("Cannot open file " + path);
  }
  try {
    if (!file.read()) throw std::runtime_error(file.reason);
    return DecodeImage(file.bytes);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error("Cannot read the picture " + path + " (" + error.what() + ")");
  }
}

ImagePtr Artwork(std::string_view name) {
  static std::mutex mutex;
  // Weak entries: a picture stays decoded only while some control still holds it.
  static std::map<std::string, std::weak_ptr<const Image>, std::less<>> cache;
  std::lock_guard lock(mutex);
  if (auto it = cache.find(name); it != cache.end()) {
    if (ImagePtr image = it->second.lock()) return image;
  }
  auto bytes = ArtworkBytes(name);
  if (bytes.empty()) throw std::runtime_error("no built-in picture " + std::string(name));
  ImagePtr image = DecodeImage(bytes);
  cache[std::string(name)] = image;
  return image;
}

}  // namespace vonkel::ui
