#include "app/folders.h"

#include "platform/package_path.h"

namespace vonkel::app {
std::string PackageFolderFrom(const platform::SystemInfo& system) {
  return platform::WithTrailingSeparator(system.CurrentDirectory());
}

void SetPackageFolders(Folders& folders, const std::string& package_folder) {
  folders.package_folder = package_folder;
  folders.music_folder = package_folder + platform::NativeName("Music\\");
  folders.voice_folder = package_folder + platform::NativeName("Sounds-afr\\");
  folders.sound_effects_folder = package_folder + platform::NativeName("fxsounds\\");
  folders.settings_folder = package_folder;
}

}  // namespace vonkel::app
