#pragma once
// The folder values of the menu and the shared documents folder.

#include <string>

#include "platform/system_info.h"

namespace vonkel::app {

// The folder for data shared by all users of the machine, ending with the separator. Reads
// the environment anew on every call and may create the "documents" folder.
std::string GetDocumentsFolder();
std::string GetDocumentsFolder(const platform::SystemInfo& system);

// True when `path` names an existing folder; false for an ordinary file or nothing.
bool FolderExists(const std::string& path);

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
