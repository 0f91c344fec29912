// The register file on POSIX systems.
#include "learner/register_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace vonkel::learner {

RegisterFile::~RegisterFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

namespace {

int OpenPath(const std::string& path, int flags) {
  int descriptor;
  do {
    descriptor = ::open(path.c_str(), flags, 0666);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

}  // namespace

bool RegisterFile::Open(const std::string& path, Access access) {
  if (descriptor_ >= 0) Close();
  // O_NONBLOCK: a pipe or device at the path must not hang the open; it is refused below.
  // O_NOFOLLOW: a link planted in the shared folder must not lead our writes (or root's reads)
  // to another file.
  const int flags = O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
  int descriptor = -1;
  bool created = false;
  switch (access) {
    case Access::kReadOnly:
    case Access::kReadPrivate:
      descriptor = OpenPath(path, flags | O_RDONLY);
      break;
    case Access::kReadUncached:
      // Reads then need buffers, offsets and lengths aligned to 4096 bytes.
      descriptor = OpenPath(path, flags | O_RDONLY | O_DIRECT);
      if (descriptor < 0 && errno == EINVAL) descriptor = OpenPath(path, flags | O_RDONLY);
      break;
    case Access::kReadWrite:
      descriptor = OpenPath(path, flags | O_RDWR);
      break;
    case Access::kReadWriteCreate:
      // An existing file is opened without O_CREAT: in a world-writable sticky folder the
      // kernel refuses O_CREAT on another account's file (fs.protected_regular). No O_TRUNC:
      // a file another program created a moment ago is kept and extended.
      descriptor = OpenPath(path, flags | O_RDWR);
      if (descriptor < 0 && errno == ENOENT) {
        descriptor = OpenPath(path, flags | O_RDWR | O_CREAT | O_EXCL);
        created = descriptor >= 0;
        if (descriptor < 0 && errno == EEXIST) descriptor = OpenPath(path, flags | O_RDWR);
      }
      break;
    case Access::kCreateNew:
      descriptor = OpenPath(path, flags | O_RDWR | O_CREAT | O_EXCL);
      created = descriptor >= 0;
      break;
    case Access::kCreatePrivate:
      do {
        descriptor = ::open(path.c_str(), flags | O_RDWR | O_CREAT | O_EXCL, 0600);
      } while (descriptor < 0 && errno == EINTR);
      break;
  }
  if (descriptor < 0) {
    last_error_ = errno;
    return false;
  }
  // A folder, a pipe or a device at the path is no register.
  struct stat status {};
  int error = 0;
  if (::fstat(descriptor, &status) != 0) {
    error = errno;
  } else if (!S_ISREG(status.st_mode)) {
    error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
  } else if (status.st_nlink != 1) {
    error = EMLINK;  // a second name for another file, perhaps one the planter cannot write
  } else if (access == Access::kReadPrivate && status.st_uid != ::geteuid()) {
    error = EPERM;
  }
  if (error != 0) {
    last_error_ = error;
    ::close(descriptor);
    return false;
  }
  // A network mount's client may hold an old length for a second or more, and would end reads
  // there: ask the server for the length now, so that what another computer appended is read.
  struct statx fresh {};
  ::statx(descriptor, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &fresh);
  // Every account adds learners to the one register, whatever the creator's umask. A file
  // system without modes refuses this, and then has no modes to stop anyone either.
  if (created) ::fchmod(descriptor, 0666);
  descriptor_ = descriptor;
  written_ = false;
  locked_ = false;
  last_error_ = 0;
  return true;
}

bool RegisterFile::Take(Lock lock) {
  const int operation = lock == Lock::kShared ? LOCK_SH : LOCK_EX;
  int result;
  do {
    result = ::flock(descriptor_, operation);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    locked_ = true;
    return true;
  }
  // A file system without locks works as it did before locks were taken.
  if (errno == ENOLCK || errno == EOPNOTSUPP) return true;
  last_error_ = errno;
  return false;
}

std::int64_t RegisterFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  ssize_t count;
  do {
    count = ::pread(descriptor_, buffer.data(), buffer.size(), static_cast<off_t>(offset));
  } while (count < 0 && errno == EINTR);
  if (count < 0) last_error_ = errno;
  if (count > 0) bytes_read_ += static_cast<std::uint64_t>(count);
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

bool RegisterFile::Truncate(std::uint64_t length) {
  int result;
  do {
    result = ::ftruncate(descriptor_, static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    last_error_ = errno;
    return false;
  }
  written_ = true;
  return true;
}

bool RegisterFile::Flush() {
  if (::fsync(descriptor_) != 0) {
    last_error_ = errno;
    return false;
  }
  written_ = false;
  return true;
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
  locked_ = false;  // closing released it
  return ok;
}

bool MakeSharedFolder(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::string made = folder + ".new-" + std::to_string(::getpid());
  ::rmdir(made.c_str());
  if (::mkdir(made.c_str(), 0700) != 0) return false;
  // chmod, not the mode of mkdir: the umask would take the bits for the other accounts away.
  if (::chmod(made.c_str(), 01777) != 0 || ::rename(made.c_str(), folder.c_str()) != 0) {
    ::rmdir(made.c_str());  // another process's folder came first, or this one cannot be
  }
  struct stat status {};
  return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string SharedFolderProblem(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0)
    return std::string("it cannot be found: ") + std::strerror(errno);
  if (!S_ISDIR(status.st_mode)) return "it is not a folder";
  if ((status.st_mode & S_IWOTH) != 0 && (status.st_mode & S_IXOTH) != 0) return {};
  if ((status.st_mode & S_ISGID) != 0 && (status.st_mode & S_IWGRP) != 0 &&
      (status.st_mode & S_IXGRP) != 0) {
    return {};
  }
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
  return std::string("its mode is ") + mode +
         ": other accounts cannot add files to it (1777, or 2775 with a group of every "
         "account, is needed)";
}

namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool GroupBased(const struct stat& folder) {
  return (folder.st_mode & S_ISGID) != 0 && (folder.st_mode & S_IWOTH) == 0;
}

}  // namespace

std::string SharedFileProblem(const std::string& path) {
  struct stat file {};
  struct stat folder {};
  if (::lstat(path.c_str(), &file) != 0)
    return std::string("it cannot be found: ") + std::strerror(errno);
  if (!S_ISREG(file.st_mode)) return "it is not an ordinary file (a link, a pipe or a folder)";
  if (file.st_nlink != 1) return "it has more than one name (a hard link)";
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(file.st_mode & 07777));
  if (::stat(FolderOf(path).c_str(), &folder) == 0 && GroupBased(folder)) {
    if (file.st_gid == folder.st_gid && (file.st_mode & 0060) == 0060) return {};
    return std::string("its mode is ") + mode + " or its group is not the folder's";
  }
  if ((file.st_mode & 0666) == 0666) return {};
  return std::string("its mode is ") + mode + " (owner " + std::to_string(file.st_uid) +
         "): other accounts cannot write it (0666 is needed)";
}

int RepairSharedFile(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return errno;
  struct stat file {};
  struct stat folder {};
  int error = 0;
  if (::fstat(descriptor, &file) != 0) {
    error = errno;
  } else if (!S_ISREG(file.st_mode) || file.st_nlink != 1) {
    error = EINVAL;
  } else if (::stat(FolderOf(path).c_str(), &folder) == 0 && GroupBased(folder)) {
    if (file.st_gid != folder.st_gid &&
        ::fchown(descriptor, static_cast<uid_t>(-1), folder.st_gid) != 0) {
      error = errno;
    } else if (::fchmod(descriptor, 0664) != 0) {
      error = errno;
    }
  } else if (::fchmod(descriptor, 0666) != 0) {
    error = errno;
  }
  ::close(descriptor);
  return error;
}

int RemoveRegisterEntry(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int MakeRegisterFolder(const std::string& path) {
  return ::mkdir(path.c_str(), 0755) == 0 ? 0 : errno;
}

int RemoveRegisterFolder(const std::string& path) {
  return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

int FolderKind(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return errno;
  if (S_ISLNK(status.st_mode)) return ELOOP;
  return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

int RenameRegisterEntry(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string ThisMachineName() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = 0;
  std::string boot;
  std::ifstream("/proc/sys/kernel/random/boot_id") >> boot;
  return std::string(host) + (boot.empty() ? "" : "/" + boot);
}

long ThisProcessId() {
  return static_cast<long>(::getpid());
}

bool ProcessIsGone(long id) {
  if (id <= 0) return false;
  return ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
}

}  // namespace vonkel::learner
