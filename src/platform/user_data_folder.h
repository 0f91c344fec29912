#pragma once
// The user's own folder for programs' data, which other accounts cannot read.

#include <filesystem>

namespace vonkel::platform {

// $XDG_DATA_HOME, else ~/.local/share, on POSIX systems (absolute paths only); %LOCALAPPDATA%
// on Windows. Empty when the environment names none.
std::filesystem::path UserDataFolder();

}  // namespace vonkel::platform
