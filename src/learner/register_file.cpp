// The register file on POSIX systems.
#include "learner/register_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vonkel::learner {

RegisterFile::~RegisterFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

bool RegisterFile::Open(const std::string& path, Access access) {
  if (descriptor_ >= 0) Close();
  int flags = O_CLOEXEC;
  switch (access) {
    case Access::kReadOnly:
      flags |= O_RDONLY;
      break;
    case Access::kReadWrite:
      flags |= O_RDWR;
      break;
    case Access::kReadWriteCreate:
      // No O_TRUNC: a file another program created a moment ago is kept and extended.
      flags |= O_RDWR | O_CREAT;
      break;
  }
  int descriptor;
  do {
    descriptor = ::open(path.c_str(), flags, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    last_error_ = errno;
    return false;
  }
  // A folder or a device at the path is no register.
  struct stat status {};
  int error = 0;
  if (::fstat(descriptor, &status) != 0) {
    error = errno;
  } else if (!S_ISREG(status.st_mode)) {
    error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
  }
  if (error != 0) {
    last_error_ = error;
    ::close(descriptor);
    return false;
  }
  descriptor_ = descriptor;
  written_ = false;
  last_error_ = 0;
  return true;
}

std::int64_t RegisterFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  ssize_t count;
  do {
    count = ::pread(descriptor_, buffer.data(), buffer.size(), static_cast<off_t>(offset));
  } while (count < 0 && errno == EINTR);
  if (count < 0) last_error_ = errno;
  return count;
}

bool RegisterFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  ssize_t count;
  do {
    count = ::pwrite(descriptor_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
  } while (count < 0 && errno == EINTR);
  if (count < 0) {
    last_error_ = errno;
    return false;
  }
  written_ = true;
  if (static_cast<std::size_t>(count) != bytes.size()) {
    last_error_ = EIO;
    return false;
  }
  return true;
}

std::int64_t RegisterFile::Length() {
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0) {
    last_error_ = errno;
    return -1;
  }
  return status.st_size;
}

bool RegisterFile::Close() {
  if (descriptor_ < 0) return true;
  bool ok = true;
  if (written_ && ::fsync(descriptor_) != 0) {
    last_error_ = errno;
    ok = false;
  }
  if (::close(descriptor_) != 0) {
    last_error_ = errno;
    ok = false;
  }
  descriptor_ = -1;
  written_ = false;
  return ok;
}

}  // namespace vonkel::learner
