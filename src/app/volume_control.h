#pragma once
// Where the system's volume control utility is found: the first of two folders that holds it.

#include <functional>
#include <optional>
#include <string>

namespace vonkel::app {

// The path of the utility `file_name` in the first folder where `file_exists` finds it, or
// nothing. A folder without a closing separator gets one. For "sndvol32.exe", "SndVol.exe" is
// looked for next, in both folders again.
std::optional<std::string> FindVolumeControl(
    const std::string& operating_system_folder, const std::string& system_folder,
    const std::function<bool(const std::string& path)>& file_exists, const std::string& file_name);

}  // namespace vonkel::app
