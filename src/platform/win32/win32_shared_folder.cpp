// Names in the shared folder on Windows.
#include "platform/shared_folder.h"
#include "platform/win32/win32_error_number.h"
#include "platform/win32/windows_headers.h"
// After windows.h, which it needs.
#include <sddl.h>

#include <cerrno>

namespace vonkel::platform {

bool MakeSharedFolder(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  // Every signed-in account may add and change files; what it makes inherits the same.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  SECURITY_ATTRIBUTES security{};
  security.nLength = sizeof security;
  if (::ConvertStringSecurityDescriptorToSecurityDescriptorA(
          "D:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;CO)(A;OICI;0x1301bf;;;AU)",
          SDDL_REVISION_1, &descriptor, nullptr)) {
    security.lpSecurityDescriptor = descriptor;
  }
  ::CreateDirectoryA(folder.c_str(), descriptor != nullptr ? &security : nullptr);
  if (descriptor != nullptr) ::LocalFree(descriptor);
  const DWORD attributes = ::GetFileAttributesA(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string SharedFolderProblem(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return "it cannot be found";
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return "it is not a folder";
  return {};  // its access list is the administrator's to judge
}

std::string SharedFileProblem(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return "it cannot be found";
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return "it is not an ordinary file (a link or a folder)";
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return "it is read-only";
  return {};
}

int RepairSharedFile(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ErrorNumberOf(::GetLastError());
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      !::SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
    return ErrorNumberOf(::GetLastError());
  }
  return 0;
}

int RemoveEntry(const std::string& path) {
  return ::DeleteFileA(path.c_str()) ? 0 : ErrorNumberOf(::GetLastError());
}

int MakeFolder(const std::string& path) {
  return ::CreateDirectoryA(path.c_str(), nullptr) ? 0 : ErrorNumberOf(::GetLastError());
}

int RemoveFolder(const std::string& path) {
  return ::RemoveDirectoryA(path.c_str()) ? 0 : ErrorNumberOf(::GetLastError());
}

int FolderKind(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ENOENT;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return ELOOP;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ENOTDIR;
}

int RenameEntry(const std::string& from, const std::string& to) {
  return ::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)
             ? 0
             : ErrorNumberOf(::GetLastError());
}

}  // namespace vonkel::platform
