#pragma once
#include "platform/system_info.h"

namespace vonkel::platform {

// The running process's own environment and folders on a POSIX system.
class PosixSystemInfo : public SystemInfo {
 public:
  std::vector<std::string> EnvironmentBlock() const override;
  std::string CurrentDirectory() const override;
  std::string SystemFolder() const override;
};

// Where the register lives when ALLUSERSPROFILE is not set: shared by all users of the machine.
inline constexpr const char* kSharedSystemFolder = "/var/lib/vonkel/";

}  // namespace vonkel::platform
