#pragma once
// The folder values of the menu.

#include <string>

#include "platform/system_info.h"

namespace vonkel::app {

// The six folder values of the menu window, each ending with the separator.
struct Folders {
  std::string appfolder;
  std::string settingsfolder;
  std::string musicfolder;
  std::string voicefolder;
  std::string fxfolder;
  std::string docfolder;
};

// `appfolder` from the current directory, and the folders made from it at start-up.
std::string AppFolderFrom(const platform::SystemInfo& system);
void SetPackageFolders(Folders& folders, const std::string& appfolder);

}  // namespace vonkel::app
