#include "platform/sdl/sdl_session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace vonkel::platform {

namespace {

constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
// Not a socket: connecting fails at once with "connection refused".
constexpr const char* kRefusingAddress = "unix:path=/dev/null";

// Where libdbus looks for the session bus when no address is given.
bool RuntimeBusSocketExists() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  struct stat info {};
  return stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// libdbus runs its launcher from its own folder first, then from the search path.
bool LauncherInstalled(const std::string& system_launcher) {
  if (access(system_launcher.c_str(), X_OK) == 0) return true;
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  const std::string name = system_launcher.substr(system_launcher.rfind('/') + 1);
  std::string_view rest = path;
  while (true) {
    const size_t end = rest.find(':');
    const std::string_view folder = rest.substr(0, end);
    if (!folder.empty() && access((std::string(folder) + "/" + name).c_str(), X_OK) == 0) {
      return true;
    }
    if (end == std::string_view::npos) return false;
    rest.remove_prefix(end + 1);
  }
}

}  // namespace

NoSessionBusAutolaunch::NoSessionBusAutolaunch(const std::string& launcher) {
  const char* address = std::getenv(kAddressVariable);
  if (address != nullptr && *address != '\0') return;
  if (RuntimeBusSocketExists() || LauncherInstalled(launcher)) return;
  if (address != nullptr) previous_ = address;
  stand_in_ = kRefusingAddress;
  setenv(kAddressVariable, kRefusingAddress, 1);
}

NoSessionBusAutolaunch::~NoSessionBusAutolaunch() {
  if (stand_in_.empty()) return;
  if (previous_) {
    setenv(kAddressVariable, previous_->c_str(), 1);
  } else {
    unsetenv(kAddressVariable);
  }
}

}  // namespace vonkel::platform
