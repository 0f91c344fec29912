/*
 * Lends Xlib a Compose cache folder through an environment variable for one object's lifetime.
 */
#include "platform/x11/x11_compose_cache.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/posix/user_cache_folder.h"

namespace vonkel::platform {

namespace {

constexpr const char* kCacheVariable = "XCOMPOSECACHE";

}  // namespace

std::string ComposeCacheFolder() {
  return UserCacheFolder("compose");
}

bool XlibUsesComposeCache() {
  // Differing real and effective ids mean borrowed rights.
  return geteuid() != 0 && getuid() == geteuid() && getgid() == getegid();
}

ComposeCachePointer::ComposeCachePointer(const std::string& folder, bool xlib_uses_cache) {
  // Xlib would read what follows an '=' as a file name of its own.
  if (folder.empty() || folder[0] != '/' || folder.find('=') != std::string::npos) return;
  if (!xlib_uses_cache) return;
  if (std::getenv(kCacheVariable) != nullptr) return;
  if (!MakePrivateFolder(folder)) return;
  // Set only once every check has passed; a non-empty `folder_` tells the destructor that the
  // variable is this object's to remove.
  folder_ = folder;
  setenv(kCacheVariable, folder_.c_str(), 1);
}

ComposeCachePointer::~ComposeCachePointer() {
  if (!folder_.empty()) unsetenv(kCacheVariable);
}

}  // namespace vonkel::platform
