#pragma once
// The menu's folders in the user's cache folder: things it can make again, kept between runs.

#include <string>

namespace vonkel::platform {

// "vonkel/<name>" in the user's cache folder ($XDG_CACHE_HOME, else ~/.cache); empty when there
// is no home to put it in.
std::string UserCacheFolder(const std::string& name);

// True when `path` is a folder of the user's own that nobody else may write to.
bool IsPrivateFolder(const std::string& path);

// Makes each missing folder of `path` private to the user; true when `path` is then a private
// folder. After the first run only the one look at the folder itself is left.
bool MakePrivateFolder(const std::string& path);

}  // namespace vonkel::platform
