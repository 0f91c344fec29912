#include "platform/x11/x11_compose_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vonkel::platform {

namespace {

constexpr const char* kCacheVariable = "XCOMPOSECACHE";

// True when `path` is a folder that Xlib accepts: the user's own, writable by nobody else.
bool IsPrivateFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 022) == 0;
}

// Makes each missing folder of `path` private to the user; after the first start only the one
// look at the folder itself is left.
bool MakePrivateFolder(const std::string& path) {
  if (IsPrivateFolder(path)) return true;
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    if (mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsPrivateFolder(path);
}

}  // namespace

std::string ComposeCacheFolder() {
  std::string cache;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
    cache = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    cache = std::string(home) + "/.cache";
  } else {
    return {};
  }
  while (cache.size() > 1 && cache.back() == '/') cache.pop_back();
  return cache + "/vonkel/compose";
}

bool XlibUsesComposeCache() {
  return geteuid() != 0 && getuid() == geteuid() && getgid() == getegid();
}

ComposeCachePointer::ComposeCachePointer(const std::string& folder, bool xlib_uses_cache) {
  // Xlib would read what follows an '=' as a file name of its own.
  if (folder.empty() || folder[0] != '/' || folder.find('=') != std::string::npos) return;
  if (!xlib_uses_cache) return;
  if (std::getenv(kCacheVariable) != nullptr) return;
  if (!MakePrivateFolder(folder)) return;
  folder_ = folder;
  setenv(kCacheVariable, folder_.c_str(), 1);
}

ComposeCachePointer::~ComposeCachePointer() {
  if (!folder_.empty()) unsetenv(kCacheVariable);
}

}  // namespace vonkel::platform
