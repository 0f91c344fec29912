#pragma once
// When the window system starts, Xlib opens its input method and reads the locale's whole Compose
// table: thousands of dead-key sequences (the name entry needs them for ê, ë, ô), over ten
// milliseconds of every start. Xlib can keep the parsed table in a cache folder of the user's
// and map it in at the next start, but only in a folder it is told of: this names one.

#include <optional>
#include <string>

namespace vonkel::platform {

// The menu's folder for the cache: "vonkel/compose" in the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache); empty when there is no home to put it in.
std::string ComposeCacheFolder();

// True when Xlib would use a cache folder for this process: not for the superuser, nor for a
// program running with another user's rights.
bool XlibUsesComposeCache();

// While it lives, XCOMPOSECACHE names `folder`, made (private to the user) if missing. The
// environment is left alone when XCOMPOSECACHE is already set, when Xlib would not use the
// folder, or when it cannot be made; it is put back as it was when this ends, so that started
// programs see it unchanged.
class ComposeCachePointer {
 public:
  explicit ComposeCachePointer(const std::string& folder = ComposeCacheFolder(),
                               bool xlib_uses_cache = XlibUsesComposeCache());
  ~ComposeCachePointer();
  ComposeCachePointer(const ComposeCachePointer&) = delete;
  ComposeCachePointer& operator=(const ComposeCachePointer&) = delete;

  // The folder named for the time being; empty when the environment was left alone.
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

}  // namespace vonkel::platform
