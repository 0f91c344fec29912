#pragma once
// The menu's folders in the user's cache folder: things it can make again, kept between runs.
// A cache folder may sit below a folder other accounts can write to ($XDG_CACHE_HOME on a shared
// disk): it is used only when nobody else can change it or what leads to it.

#include <string>

namespace vonkel::platform {

// "vonkel/<name>" in the user's cache folder ($XDG_CACHE_HOME, else ~/.cache); empty when there
// is no home to put it in.
std::string UserCacheFolder(const std::string& name);

// Opens the folder `path` (absolute), making each missing folder private to the user when
// `create` is set: a descriptor for calls relative to it (openat, unlinkat, renameat), so that a
// folder moved or replaced afterwards is never followed. It is opened only when it is a folder
// of the user's own, not a link, that nobody else may write to, and when each folder that leads
// to it belongs to the user or the superuser and can be written by nobody else unless only an
// entry's owner may remove it (the sticky bit, as on /tmp); a link on the way counts only when
// the user or the superuser made it. -1 otherwise, with the reason in `reason`.
int OpenPrivateFolder(const std::string& path, bool create, std::string& reason);

// True when `path` passes OpenPrivateFolder's checks, made first when `create` is set.
bool CheckPrivateFolder(const std::string& path, bool create, std::string& reason);

}  // namespace vonkel::platform
