/*
 * Decides by the last path component alone: a leading dot means hidden.
 */
#include <string>

#include "platform/hidden_file.h"

namespace vonkel::platform {

bool IsHiddenFile(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  return !name.empty() && name.front() == '.';
}

}  // namespace vonkel::platform
