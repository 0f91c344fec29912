#pragma once
// This computer and its processes, as a lock file left on a file server names its holder.

#include <string>

namespace vonkel::platform {

// The host name and, where the system has one, an identity of this boot, so that a lock left
// by a process of an earlier boot is seen as stale.
std::string ThisMachineName();
long ThisProcessId();
// True only when no process `id` runs on this computer now.
bool ProcessIsGone(long id);

}  // namespace vonkel::platform
