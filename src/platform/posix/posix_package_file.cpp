// The system's part of reading a package file, for POSIX systems.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/package_file_system.h"

namespace vonkel::platform::package_file_detail {

struct SystemFile::OpenFile {
  explicit OpenFile(int descriptor) : descriptor(descriptor) {}
  ~OpenFile() { ::close(descriptor); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  const int descriptor;
};

SystemFile::SystemFile() = default;
SystemFile::~SystemFile() = default;

PackageFileStatus SystemFile::Open(const std::string& path, std::string& reason) {
  // Not through a link: a folder other accounts can write to could point it anywhere.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
  struct stat info {};
  if (fd < 0) {
    if (errno == ELOOP) {
      reason = "a link, which is not followed";
      return PackageFileStatus::kMissing;
    }
    reason = std::strerror(errno);
    // A socket, or a device without a driver, refuses to be opened at all.
    const bool other_kind = ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
    return other_kind ? PackageFileStatus::kNotAFile : PackageFileStatus::kMissing;
  }
  open_ = std::make_unique<OpenFile>(fd);
  if (::fstat(fd, &info) != 0) {
    reason = std::strerror(errno);
    return PackageFileStatus::kUnreadable;
  }
  if (!S_ISREG(info.st_mode)) {
    reason = "not an ordinary file";
    return PackageFileStatus::kNotAFile;
  }
  // A second name can be another account's way to a file it may not read itself.
  if (info.st_nlink != 1) {
    reason = "a file with more than one name";
    return PackageFileStatus::kNotAFile;
  }
  size_ = static_cast<std::uint64_t>(info.st_size);
  // Reading an ordinary file takes as long as its storage takes; some network file systems
  // would answer "try again" instead while the flag stays.
  if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return PackageFileStatus::kRead;
}

std::int64_t SystemFile::Read(std::span<std::uint8_t> buffer, std::string& reason) {
  for (;;) {
    const ssize_t got = ::read(open_->descriptor, buffer.data(), buffer.size());
    if (got >= 0) return got;
    if (errno != EINTR) {
      reason = std::strerror(errno);
      return -1;
    }
  }
}

}  // namespace vonkel::platform::package_file_detail
