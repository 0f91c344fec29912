// The shared file on POSIX systems: a descriptor, and flock for the lock our programs share.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/shared_file.h"

namespace vonkel::platform {
namespace {

int OpenPath(const std::string& path, int flags, mode_t mode) {
  int descriptor;
  do {
    descriptor = ::open(path.c_str(), flags, mode);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

class PosixSharedFile final : public SharedFile {
 public:
  explicit PosixSharedFile(int descriptor) : descriptor_(descriptor) {}
  ~PosixSharedFile() override {
    if (descriptor_ >= 0) ::close(descriptor_);
  }

  int TakeLock(Lock lock) override {
    const int operation = lock == Lock::kShared ? LOCK_SH : LOCK_EX;
    int result;
    do {
      result = ::flock(descriptor_, operation);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return 0;
    return errno == EOPNOTSUPP ? ENOLCK : errno;
  }

  int ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer, std::size_t& count) override {
    ssize_t got;
    do {
      got = ::pread(descriptor_, buffer.data(), buffer.size(), static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    count = got > 0 ? static_cast<std::size_t>(got) : 0;
    return got < 0 ? errno : 0;
  }

  int WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes,
              std::size_t& count) override {
    ssize_t put;
    do {
      put = ::pwrite(descriptor_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    } while (put < 0 && errno == EINTR);
    count = put > 0 ? static_cast<std::size_t>(put) : 0;
    return put < 0 ? errno : 0;
  }

  int Length(std::uint64_t& length) override {
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0) return errno;
    length = static_cast<std::uint64_t>(status.st_size);
    return 0;
  }

  int Truncate(std::uint64_t length) override {
    int result;
    do {
      result = ::ftruncate(descriptor_, static_cast<off_t>(length));
    } while (result != 0 && errno == EINTR);
    return result != 0 ? errno : 0;
  }

  int Flush() override { return ::fsync(descriptor_) != 0 ? errno : 0; }

  // Closing releases the lock.
  int Close() override {
    const int result = ::close(descriptor_);
    descriptor_ = -1;
    return result != 0 ? errno : 0;
  }

 private:
  int descriptor_;
};

}  // namespace

SharedFileOpening OpenSharedFile(const std::string& path, SharedFile::Opening opening) {
  // O_NONBLOCK: a pipe or device at the path must not hang the open; it is refused below.
  // O_NOFOLLOW: a link planted in the shared folder must not lead our writes (or root's reads)
  // to another file.
  const int flags = O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
  int descriptor = -1;
  switch (opening) {
    case SharedFile::Opening::kRead:
    case SharedFile::Opening::kReadOwn:
      descriptor = OpenPath(path, flags | O_RDONLY, 0);
      break;
    case SharedFile::Opening::kReadUncached:
      descriptor = OpenPath(path, flags | O_RDONLY | O_DIRECT, 0);
      if (descriptor < 0 && errno == EINVAL) descriptor = OpenPath(path, flags | O_RDONLY, 0);
      break;
    case SharedFile::Opening::kReadWrite:
      descriptor = OpenPath(path, flags | O_RDWR, 0);
      break;
    case SharedFile::Opening::kCreateShared:
      descriptor = OpenPath(path, flags | O_RDWR | O_CREAT | O_EXCL, 0666);
      break;
    case SharedFile::Opening::kCreatePrivate:
      descriptor = OpenPath(path, flags | O_RDWR | O_CREAT | O_EXCL, 0600);
      break;
  }
  if (descriptor < 0) return {nullptr, errno};
  // A folder, a pipe or a device at the path is no shared file.
  struct stat status {};
  int error = 0;
  if (::fstat(descriptor, &status) != 0) {
    error = errno;
  } else if (!S_ISREG(status.st_mode)) {
    error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
  } else if (status.st_nlink != 1) {
    error = EMLINK;  // a second name for another file, perhaps one the planter cannot write
  } else if (opening == SharedFile::Opening::kReadOwn && status.st_uid != ::geteuid()) {
    error = EPERM;
  }
  if (error != 0) {
    ::close(descriptor);
    return {nullptr, error};
  }
  // A network mount's client may hold an old length for a second or more, and would end reads
  // there: ask the server for the length now, so that what another computer appended is read.
  struct statx fresh {};
  ::statx(descriptor, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &fresh);
  // Every account writes the one shared file, whatever the creator's umask. A file system
  // without modes refuses this, and then has no modes to stop anyone either.
  if (opening == SharedFile::Opening::kCreateShared) ::fchmod(descriptor, 0666);
  return {std::make_unique<PosixSharedFile>(descriptor), 0};
}

}  // namespace vonkel::platform
