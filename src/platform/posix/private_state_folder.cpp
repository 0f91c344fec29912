#include "platform/posix/private_state_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vonkel::platform {
namespace {

bool OwnedAndPrivate(const struct stat& info) {
  return info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The folder opened without following a link, when it is a private folder of the user's.
int OpenPrivateFolder(const std::string& path) {
  if (path.empty() || path[0] != '/') return -1;
  const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return -1;
  struct stat info {};
  if (fstat(folder, &info) != 0 || !S_ISDIR(info.st_mode) || !OwnedAndPrivate(info)) {
    close(folder);
    return -1;
  }
  return folder;
}

}  // namespace

PrivateStateFolder PrivateStateFolder::ForThisUser() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr) {
    PrivateStateFolder folder{std::string(runtime)};
    if (folder.usable()) return folder;
  }
  return PrivateStateFolder("/tmp/vonkel-" + std::to_string(geteuid()));
}

PrivateStateFolder::PrivateStateFolder(const std::string& path) {
  // One that another user made first, or a link, is not taken.
  if (!path.empty() && path[0] == '/') mkdir(path.c_str(), 0700);
  folder_ = OpenPrivateFolder(path);
}

PrivateStateFolder::~PrivateStateFolder() {
  if (folder_ >= 0) close(folder_);
}

PrivateStateFolder::PrivateStateFolder(PrivateStateFolder&& other) noexcept
    : folder_(other.folder_) {
  other.folder_ = -1;
}

std::optional<std::string> PrivateStateFolder::Read(const std::string& name,
                                                    std::size_t limit) const {
  if (folder_ < 0) return std::nullopt;
  // Never blocks on a pipe planted under the name; never follows a link.
  const int file = openat(folder_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  std::optional<std::string> contents;
  struct stat info {};
  if (fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
      OwnedAndPrivate(info) && static_cast<std::size_t>(info.st_size) <= limit) {
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t count = read(file, text.data() + done, text.size() - done);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      done += static_cast<std::size_t>(count);
    }
    text.resize(done);
    contents = std::move(text);
  }
  close(file);
  return contents;
}

bool PrivateStateFolder::Write(const std::string& name, std::string_view contents) const {
  if (folder_ < 0) return false;
  const std::string temporary = name + "." + std::to_string(getpid()) + ".new";
  unlinkat(folder_, temporary.c_str(), 0);
  const int file = openat(folder_, temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file < 0) return false;
  std::size_t done = 0;
  while (done < contents.size()) {
    const ssize_t count = write(file, contents.data() + done, contents.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    done += static_cast<std::size_t>(count);
  }
  const bool written = close(file) == 0 && done == contents.size();
  // A rename replaces whatever has the name (a link included) without following it.
  if (!written || renameat(folder_, temporary.c_str(), folder_, name.c_str()) != 0) {
    unlinkat(folder_, temporary.c_str(), 0);
    return false;
  }
  return true;
}

void PrivateStateFolder::Remove(const std::string& name) const {
  if (folder_ >= 0) unlinkat(folder_, name.c_str(), 0);
}

}  // namespace vonkel::platform
