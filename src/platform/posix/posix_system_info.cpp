/*
 * Reports the running process's environment and current folder, and a fixed shared folder as the
 * system folder.
 */
#include "platform/posix/posix_system_info.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace vonkel::platform {

std::vector<std::string> PosixSystemInfo::EnvironmentBlock() const {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    entries.emplace_back(*entry);
  }
  return entries;
}

std::string PosixSystemInfo::CurrentDirectory() const {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    // ERANGE means the path did not fit, so the buffer doubles, from 4096 to 8192 and on; any
    // other failure gives an empty text.
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

std::string PosixSystemInfo::SystemFolder() const {
  return kSharedSystemFolder;
}

}  // namespace vonkel::platform
