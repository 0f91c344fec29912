#pragma once
// Where the volume control utility is looked for on POSIX desktops: the utility's file name,
// and the two folders that stand for the operating system's folder and its system folder.

namespace vonkel::platform {

inline constexpr const char* kPosixVolumeControlFileName = "pavucontrol";
inline constexpr const char* kPosixOperatingSystemFolder = "/usr/bin/";
inline constexpr const char* kPosixSystemFolder = "/usr/local/bin/";

}  // namespace vonkel::platform
