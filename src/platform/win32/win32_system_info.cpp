/*
 * Copies the environment and three folder paths out of system buffers into strings. The folder
 * methods share ReadFolder, which retries with a larger buffer; a failure gives an empty result.
 */
#include "platform/win32/win32_system_info.h"

#include <cstring>

#include "platform/win32/windows_headers.h"

namespace vonkel::platform {
namespace {

// Calls `read(buffer, size)`, which returns the length written or, when the buffer is too
// small, the size needed; 0 means failure.
template <typename Read>
std::string ReadFolder(Read read) {
  std::string buffer(MAX_PATH, '\0');
  for (;;) {
    const UINT length = read(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    // For a 300-character folder the first call returns 301, the buffer becomes 302, and the
    // second call returns 300, which trims it.
    buffer.assign(length + 1, '\0');
  }
}

}  // namespace

std::vector<std::string> Win32SystemInfo::EnvironmentBlock() const {
  std::vector<std::string> entries;
  char* block = GetEnvironmentStringsA();
  if (block == nullptr) return entries;
  // Entries lie end to end, each with its own terminator; an empty entry closes the block.
  for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) {
    entries.emplace_back(entry);
  }
  FreeEnvironmentStringsA(block);
  return entries;
}

std::string Win32SystemInfo::CurrentDirectory() const {
  // This call takes the size before the buffer, unlike the two below.
  return ReadFolder([](char* buffer, UINT size) {
    return static_cast<UINT>(GetCurrentDirectoryA(size, buffer));
  });
}

std::string Win32SystemInfo::SystemFolder() const {
  return ReadFolder([](char* buffer, UINT size) { return GetSystemDirectoryA(buffer, size); });
}

std::string Win32SystemInfo::WindowsFolder() const {
  return ReadFolder([](char* buffer, UINT size) { return GetWindowsDirectoryA(buffer, size); });
}

}  // namespace vonkel::platform
