#include "app/volume_control.h"

#include <vector>

#include "platform/package_path.h"

namespace vonkel::app {

namespace {

// Windows Vista and later ship the utility under a new name only: it is looked for after the old
// one, in the same folders.
std::vector<std::string> NamesToTry(const std::string& file_name) {
  if (platform::AsciiLower(file_name) == "sndvol32.exe") return {file_name, "SndVol.exe"};
  return {file_name};
}

}  // namespace

std::optional<std::string> FindVolumeControl(
    const std::string& operating_system_folder, const std::string& system_folder,
    const std::function<bool(const std::string& path)>& file_exists, const std::string& file_name) {
  for (const std::string& name : NamesToTry(file_name)) {
    for (const std::string& folder : {operating_system_folder, system_folder}) {
      std::string path = platform::WithTrailingSeparator(folder) + name;
      if (file_exists(path)) return path;
    }
  }
  return std::nullopt;
}

}  // namespace vonkel::app
