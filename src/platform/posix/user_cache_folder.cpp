/*
 * Names a cache folder from the environment and makes it, with its parents, open to this user
 * alone.
 */
#include "platform/posix/user_cache_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vonkel::platform {

std::string UserCacheFolder(const std::string& name) {
  std::string cache;
  // Only an absolute value counts; a relative one is passed over and HOME is tried.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
    cache = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    cache = std::string(home) + "/.cache";
  } else {
    return {};
  }
  while (cache.size() > 1 && cache.back() == '/') cache.pop_back();
  return cache + "/vonkel/" + name;
}

bool IsPrivateFolder(const std::string& path) {
  struct stat info {};
  // 022 covers the write bits of group and others: mode 0755 passes, 0775 does not.
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 022) == 0;
}

bool MakePrivateFolder(const std::string& path) {
  if (IsPrivateFolder(path)) return true;
  // The search starts at 1 to skip the root: "/home/a/.cache" makes "/home", then "/home/a".
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    if (mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // An existing folder keeps its owner and mode, so the result is checked rather than assumed.
  return IsPrivateFolder(path);
}

}  // namespace vonkel::platform
