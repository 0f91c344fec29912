#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/package_path.h"

namespace vonkel::audio_test {

class TempFolder {
 public:
  TempFolder() {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() /
            ("vonkel-audio-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder with a trailing separator, as the program's folder values are written.
  std::string folder() const { return path_.string() + platform::kPathSeparator; }
  std::string PathOf(std::string_view name) const { return folder() + std::string(name); }

  std::string Write(std::string_view name, std::string_view contents) const {
    std::ofstream(PathOf(name), std::ios::binary) << contents;
    return PathOf(name);
  }
  bool Exists(std::string_view name) const {
    std::error_code ignored;
    return std::filesystem::exists(path_ / std::string(name), ignored);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace vonkel::audio_test
