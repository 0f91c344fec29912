#pragma once
// The running process's environment and folders as Windows reports them.

#include <string>
#include <vector>

#include "platform/system_info.h"

namespace vonkel::platform {

class Win32SystemInfo : public SystemInfo {
 public:
  // GetEnvironmentStringsA, in block order (drive entries such as "=C:=C:\" included).
  std::vector<std::string> EnvironmentBlock() const override;
  // GetCurrentDirectoryA.
  std::string CurrentDirectory() const override;
  // GetSystemDirectoryA, e.g. C:\Windows\system32.
  std::string SystemFolder() const override;
  // GetWindowsDirectoryA, e.g. C:\Windows: the operating system's folder.
  std::string WindowsFolder() const;
};

// The system's volume control utility, looked for in the Windows folder, then the system folder.
inline constexpr const char* kWindowsVolumeControlFileName = "sndvol32.exe";

}  // namespace vonkel::platform
