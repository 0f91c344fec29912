#include <cstdlib>

#include "platform/user_data_folder.h"

namespace vonkel::platform {

std::filesystem::path UserDataFolder() {
  if (const char* local = std::getenv("LOCALAPPDATA"); local != nullptr && local[0] != 0) {
    return local;
  }
  return {};
}

}  // namespace vonkel::platform
