// The shared file on Windows: a handle that shares reading, writing and removal with every
// other program, and a lock on one byte far past any file's end, which the package's other
// programs know.
#include "platform/shared_file.h"
#include "platform/win32/win32_error_number.h"
#include "platform/win32/windows_headers.h"
// After windows.h, which it needs.
#include <sddl.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace vonkel::platform {
namespace {

// Windows locks are mandatory for the range they cover, so locking the records would stop the
// programs that never lock.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;
constexpr DWORD kLockOffsetLow = 0xFFFFFFF0;

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

OVERLAPPED LockPosition() {
  OVERLAPPED position{};
  position.Offset = kLockOffsetLow;
  position.OffsetHigh = kLockOffsetHigh;
  return position;
}

class Win32SharedFile final : public SharedFile {
 public:
  explicit Win32SharedFile(HANDLE handle) : handle_(handle) {}
  // Closing the handle releases a lock still held.
  ~Win32SharedFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }

  int TakeLock(Lock lock) override {
    OVERLAPPED position = LockPosition();
    const DWORD flags = lock == Lock::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    if (!::LockFileEx(handle_, flags, 0, 1, 0, &position)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return ENOLCK;
      return ErrorNumberOf(error);
    }
    locked_ = true;
    return 0;
  }

  int ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer, std::size_t& count) override {
    const DWORD wanted =
        static_cast<DWORD>(std::min<std::size_t>(buffer.size(), std::numeric_limits<DWORD>::max()));
    OVERLAPPED position = At(offset);
    DWORD got = 0;
    count = 0;
    if (!::ReadFile(handle_, buffer.data(), wanted, &got, &position)) {
      const DWORD error = ::GetLastError();
      return error == ERROR_HANDLE_EOF ? 0 : ErrorNumberOf(error);
    }
    count = got;
    return 0;
  }

  int WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes,
              std::size_t& count) override {
    count = 0;
    if (bytes.size() > std::numeric_limits<DWORD>::max()) return EFBIG;
    OVERLAPPED position = At(offset);
    DWORD put = 0;
    if (!::WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &put, &position)) {
      return ErrorNumberOf(::GetLastError());
    }
    count = put;
    return 0;
  }

  int Length(std::uint64_t& length) override {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_, &size)) return ErrorNumberOf(::GetLastError());
    length = static_cast<std::uint64_t>(size.QuadPart);
    return 0;
  }

  int Truncate(std::uint64_t length) override {
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(length);
    // The file pointer is not used otherwise: reads and writes name their offsets.
    if (!::SetFilePointerEx(handle_, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle_)) {
      return ErrorNumberOf(::GetLastError());
    }
    return 0;
  }

  int Flush() override { return ::FlushFileBuffers(handle_) ? 0 : ErrorNumberOf(::GetLastError()); }

  int Close() override {
    if (locked_) {
      OVERLAPPED position = LockPosition();
      ::UnlockFileEx(handle_, 0, 1, 0, &position);
      locked_ = false;
    }
    const bool closed = ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed ? 0 : ErrorNumberOf(::GetLastError());
  }

 private:
  HANDLE handle_;
  bool locked_ = false;
};

HANDLE OpenHandle(const std::string& path, DWORD desired, DWORD disposition,
                  SECURITY_ATTRIBUTES* security) {
  // Reads and writes stay shared: the package's other programs use the file meanwhile.
  // FILE_FLAG_OPEN_REPARSE_POINT: a link planted at the name is opened itself, and refused
  // below, never followed to its target. FILE_SHARE_DELETE lets another computer remove a lock
  // file this one is reading.
  return ::CreateFileA(path.c_str(), desired,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, security,
                       disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// The system, administrators and its creator keep full control, and every signed-in account
// may read and write it (files in the shared documents folder otherwise give other accounts
// read access only).
HANDLE CreateShared(const std::string& path, DWORD desired) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  SECURITY_ATTRIBUTES security{};
  security.nLength = sizeof security;
  if (::ConvertStringSecurityDescriptorToSecurityDescriptorA(
          "D:(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;OW)(A;;FRFW;;;AU)", SDDL_REVISION_1, &descriptor,
          nullptr)) {
    security.lpSecurityDescriptor = descriptor;
  }
  HANDLE handle = OpenHandle(path, desired, CREATE_NEW,
                             security.lpSecurityDescriptor != nullptr ? &security : nullptr);
  if (descriptor != nullptr) ::LocalFree(descriptor);
  return handle;
}

HANDLE OpenAsAsked(const std::string& path, SharedFile::Opening opening) {
  switch (opening) {
    case SharedFile::Opening::kRead:
    case SharedFile::Opening::kReadUncached:
    case SharedFile::Opening::kReadOwn:
      return OpenHandle(path, GENERIC_READ, OPEN_EXISTING, nullptr);
    case SharedFile::Opening::kReadWrite:
      return OpenHandle(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, nullptr);
    case SharedFile::Opening::kCreateShared:
      return CreateShared(path, GENERIC_READ | GENERIC_WRITE);
    case SharedFile::Opening::kCreatePrivate:
      return OpenHandle(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, nullptr);
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

SharedFileOpening OpenSharedFile(const std::string& path, SharedFile::Opening opening) {
  HANDLE handle = OpenAsAsked(path, opening);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // Windows refuses to open a folder as a file with "access denied".
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    const bool is_folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return {nullptr, error == ERROR_ACCESS_DENIED && is_folder ? EISDIR : ErrorNumberOf(error)};
  }
  // A device (NUL, CON, a pipe) at the path is no shared file; nor is a link or a second name.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    return {nullptr, EINVAL};
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileInformationByHandle(handle, &information)) {
    int refused = 0;
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) refused = ELOOP;
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) refused = EISDIR;
    if (information.nNumberOfLinks > 1) refused = EMLINK;
    if (refused != 0) {
      ::CloseHandle(handle);
      return {nullptr, refused};
    }
  }
  return {std::make_unique<Win32SharedFile>(handle), 0};
}

}  // namespace vonkel::platform
