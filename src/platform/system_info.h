#pragma once
// What the program reads from the operating system about itself: its environment block,
// its working folder and the machine-wide folders that stand in for the Windows ones.

#include <memory>
#include <string>
#include <vector>

namespace vonkel::platform {

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // The environment as NAME=value entries, in the order the process holds them.
  virtual std::vector<std::string> EnvironmentBlock() const = 0;
  // The process's current directory, as the system reports it (no trailing separator added).
  virtual std::string CurrentDirectory() const = 0;
  // The machine's shared system folder, used when no shared documents location is configured.
  virtual std::string SystemFolder() const = 0;
};

// The system information in force for this process. Installed once at start-up (and by tests);
// using it before anything was installed is a programming error and throws std::logic_error.
const SystemInfo& CurrentSystemInfo();
void InstallSystemInfo(std::shared_ptr<const SystemInfo> info);

}  // namespace vonkel::platform
