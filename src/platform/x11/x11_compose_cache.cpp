#include "platform/x11/x11_compose_cache.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/posix/user_cache_folder.h"
#include "platform/watched_call.h"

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
  // Xlib writes and maps the cache files there by their names: only in a folder nobody else
  // can plant a file in. The check may stall on a hung share, so it is bounded.
  // A call given up may still finish later: it owns what it writes.
  std::pair<bool, std::string> checked{false, {}};
  const WatchedEnd end = RunWatched<std::pair<bool, std::string>>(
      [folder](const Progress&) {
        std::string why;
        const bool ok = CheckPrivateFolder(folder, true, why);
        return std::pair<bool, std::string>{ok, why};
      },
      kCacheCallLimit, checked);
  const bool usable = end == WatchedEnd::kFinished && checked.first;
  const std::string reason = end == WatchedEnd::kFinished ? checked.second : GivenUpReason(end);
  if (!usable) {
    std::fprintf(stderr, "vonkel: no Compose cache: %s\n", reason.c_str());
    return;
  }
  folder_ = folder;
  setenv(kCacheVariable, folder_.c_str(), 1);
}

ComposeCachePointer::~ComposeCachePointer() {
  if (!folder_.empty()) unsetenv(kCacheVariable);
}

}  // namespace vonkel::platform
