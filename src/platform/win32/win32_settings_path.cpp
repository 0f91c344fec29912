#include "platform/win32/win32_settings_path.h"

#include "platform/win32/windows_headers.h"
// After windows.h, which it needs.
#include <shlobj.h>

namespace vonkel::platform {

std::string Win32SettingsFilePath() {
  char folder[MAX_PATH] = {};
  if (SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) !=
          S_OK ||
      folder[0] == '\0') {
    return {};
  }
  std::string path = folder;
  if (path.back() != '\\') path.push_back('\\');
  return path + "Vonkel\\vonkel.conf";
}

}  // namespace vonkel::platform
