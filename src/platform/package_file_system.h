#pragma once
// The system's part of reading a package file: one implementation file per system
// (posix/posix_package_file.cpp, win32/win32_package_file.cpp).

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/package_file.h"

namespace vonkel::platform::package_file_detail {

class SystemFile {
 public:
  SystemFile();
  ~SystemFile();
  SystemFile(const SystemFile&) = delete;
  SystemFile& operator=(const SystemFile&) = delete;

  // Opens `path` for reading without waiting on it (a pipe would wait for a writer) and
  // keeps it open only when it is an ordinary file: kRead then, else why not, in `reason`.
  PackageFileStatus Open(const std::string& path, std::string& reason);
  // The size of the open file, in bytes.
  std::uint64_t size() const { return size_; }
  // Reads into `buffer`: the number of bytes read, 0 at the end, -1 on an error (`reason`).
  std::int64_t Read(std::span<std::uint8_t> buffer, std::string& reason);

 private:
  struct OpenFile;                  // what this system holds of the open file
  std::unique_ptr<OpenFile> open_;  // null until Open keeps the file
  std::uint64_t size_ = 0;
};

}  // namespace vonkel::platform::package_file_detail
