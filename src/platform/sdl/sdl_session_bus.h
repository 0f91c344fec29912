#pragma once
// SDL connects to the D-Bus session bus while its video starts (for the input method and the
// screen saver). Where there is no session bus, libdbus would try to start one through
// dbus-launch; where that cannot work either, the attempt only costs start-up time.

#include <optional>
#include <string>

namespace vonkel::platform {

// While it lives, and only when no session bus can be found or started (no bus address, no
// bus socket in the runtime folder, no dbus-launch at `launcher` or on the search path), the
// bus address points at a socket that
// refuses at once, so the connection fails without the attempt; the environment is put back
// as it was when it ends, so started programs see it unchanged.
class NoSessionBusAutolaunch {
 public:
  explicit NoSessionBusAutolaunch(const std::string& launcher = "/usr/bin/dbus-launch");
  ~NoSessionBusAutolaunch();
  NoSessionBusAutolaunch(const NoSessionBusAutolaunch&) = delete;
  NoSessionBusAutolaunch& operator=(const NoSessionBusAutolaunch&) = delete;

  // The address set for the time being; empty when the environment was left alone.
  const std::string& stand_in() const { return stand_in_; }

 private:
  std::string stand_in_;
  std::optional<std::string> previous_;  // an empty but set address, put back as it was
};

}  // namespace vonkel::platform
