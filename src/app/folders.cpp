/*
 * Derives the menu's folder values from the current directory. The subfolder names are simply
 * appended, so `appfolder` must already end with the separator, as AppFolderFrom makes it;
 * `docfolder` is left untouched.
 */
#include "app/folders.h"

#include "platform/package_path.h"

namespace vonkel::app {
std::string AppFolderFrom(const platform::SystemInfo& system) {
  return platform::WithTrailingSeparator(system.CurrentDirectory());
}

void SetPackageFolders(Folders& folders, const std::string& appfolder) {
  folders.appfolder = appfolder;
  folders.musicfolder = appfolder + platform::NativeName("Music\\");
  folders.voicefolder = appfolder + platform::NativeName("Sounds-afr\\");
  folders.fxfolder = appfolder + platform::NativeName("fxsounds\\");
  folders.settingsfolder = appfolder;
}

}  // namespace vonkel::app
