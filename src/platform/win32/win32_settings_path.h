#pragma once
// Where the administrator's configuration lies on Windows: Vonkel\vonkel.conf in the folder for
// data of all users (%ProgramData%, C:\ProgramData as a rule).

#include <string>

namespace vonkel::platform {

// Empty when the system names no such folder.
std::string Win32SettingsFilePath();

}  // namespace vonkel::platform
