// The system's part of reading a package file, for Windows.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/package_file_system.h"

namespace vonkel::platform::package_file_detail {
namespace {

std::string ErrorText(DWORD error) {
  return "Windows error " + std::to_string(error);
}

}  // namespace

struct SystemFile::OpenFile {
  explicit OpenFile(HANDLE handle) : handle(handle) {}
  ~OpenFile() { ::CloseHandle(handle); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  const HANDLE handle;
};

SystemFile::SystemFile() = default;
SystemFile::~SystemFile() = default;

PackageFileStatus SystemFile::Open(const std::string& path, std::string& reason) {
  // Nothing waits here: a folder cannot be opened this way (access denied), and a device or a
  // pipe opens at once and is refused by its type before anything is read.
  // A reparse point (a link or a junction) is opened as itself, not followed, and refused below.
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    reason = ErrorText(error);
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    const bool folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return folder ? PackageFileStatus::kNotAFile : PackageFileStatus::kMissing;
  }
  open_ = std::make_unique<OpenFile>(file);
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    reason = "not an ordinary file";
    return PackageFileStatus::kNotAFile;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(file, &information)) {
    reason = ErrorText(::GetLastError());
    return PackageFileStatus::kUnreadable;
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    reason = "a link, which is not followed";
    return PackageFileStatus::kMissing;
  }
  if (information.nNumberOfLinks != 1) {
    reason = "a file with more than one name";
    return PackageFileStatus::kNotAFile;
  }
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file, &size)) {
    reason = ErrorText(::GetLastError());
    return PackageFileStatus::kUnreadable;
  }
  size_ = static_cast<std::uint64_t>(size.QuadPart);
  return PackageFileStatus::kRead;
}

std::int64_t SystemFile::Read(std::span<std::uint8_t> buffer, std::string& reason) {
  const auto wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
  DWORD got = 0;
  if (::ReadFile(open_->handle, buffer.data(), wanted, &got, nullptr)) return got;
  const DWORD error = ::GetLastError();
  if (error == ERROR_HANDLE_EOF) return 0;
  reason = ErrorText(error);
  return -1;
}

}  // namespace vonkel::platform::package_file_detail
