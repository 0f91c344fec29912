#include <windows.h>

#include "platform/hidden_file.h"

namespace vonkel::platform {

bool IsHiddenFile(const std::filesystem::path& path) {
  // A file that cannot be asked about is taken for an ordinary one, as a listing shows it.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

}  // namespace vonkel::platform
