// This computer and its processes on POSIX systems.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>

#include "platform/machine_identity.h"

namespace vonkel::platform {

std::string ThisMachineName() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = 0;
  std::string boot;
  // If this cannot be read, `boot` stays empty and the host name stands alone.
  std::ifstream("/proc/sys/kernel/random/boot_id") >> boot;
  return std::string(host) + (boot.empty() ? "" : "/" + boot);
}

long ThisProcessId() {
  return static_cast<long>(::getpid());
}

bool ProcessIsGone(long id) {
  // To kill, zero and negative ids mean groups of processes.
  if (id <= 0) return false;
  // Signal 0 only tests; a refusal (EPERM) still means the process exists.
  return ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
}

}  // namespace vonkel::platform
