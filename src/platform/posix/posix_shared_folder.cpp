// Names in the shared folder on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/shared_folder.h"

namespace vonkel::platform {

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
         ": other accounts cannot add files to it (it must be 1777, or 2775 with a group of "
         "every account)";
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
         "): other accounts cannot write it (it must be 0666)";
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

int RemoveEntry(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int MakeFolder(const std::string& path) {
  return ::mkdir(path.c_str(), 0755) == 0 ? 0 : errno;
}

int RemoveFolder(const std::string& path) {
  return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

int FolderKind(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return errno;
  if (S_ISLNK(status.st_mode)) return ELOOP;
  return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

int RenameEntry(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace vonkel::platform
