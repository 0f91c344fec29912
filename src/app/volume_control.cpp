#include "app/volume_control.h"

#include "app/file_names.h"

namespace vonkel::app {

std::optional<std::string> FindVolumeControl(
    const std::string& operating_system_folder, const std::string& system_folder,
    const std::function<bool(const std::string& path)>& file_exists, const std::string& file_name) {
  for (const std::string& folder : {operating_system_folder, system_folder}) {
    std::string path = WithTrailingSeparator(folder) + file_name;
    if (file_exists(path)) return path;
  }
  return std::nullopt;
}

}  // namespace vonkel::app
