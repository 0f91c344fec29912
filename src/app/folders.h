#pragma once
// The folder values of the menu.

#include <string>

#include "platform/system_info.h"

namespace vonkel::app {

// The menu's six folders, each ending with the separator.
struct Folders {
  std::string package_folder;   // the package: the current folder at start-up
  std::string settings_folder;  // where the display settings file is looked for
  std::string music_folder;
  std::string voice_folder;  // the spoken prompts of the language chosen
  std::string sound_effects_folder;
  std::string documents_folder;  // the shared documents folder, the register's
};

// The package folder: the current folder, with its closing separator.
std::string PackageFolderFrom(const platform::SystemInfo& system);
// Sets the package folder and the folders made from it at start-up.
void SetPackageFolders(Folders& folders, const std::string& package_folder);

}  // namespace vonkel::app
