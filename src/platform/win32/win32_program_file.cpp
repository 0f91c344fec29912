/*
 * Asks the system for the executable's full path, growing the buffer until it fits, and keeps what
 * follows the last slash.
 */
#include "platform/win32/win32_program_file.h"

#include <vector>

#include "platform/win32/windows_headers.h"

namespace vonkel::platform {

std::string ProgramFileName() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A full buffer means a cut path: 300 characters fill 260, then fit in 520.
    if (length < buffer.size()) {
      const std::string path(buffer.data(), length);
      const size_t slash = path.find_last_of("\\/");
      return slash == std::string::npos ? path : path.substr(slash + 1);
    }
    // Cut off: the path is longer than the buffer.
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace vonkel::platform
