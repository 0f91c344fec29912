// The register file on Windows. The handle is kept in the C runtime's descriptor table so that
// the class holds the same int as on POSIX systems; errors are reported as errno values, as the
// callers print them the same way on both systems.
#include "learner/register_file.h"

#ifndef NOMINMAX
#define NOMINMAX  // std::numeric_limits<>::max() below, not windows.h's macro
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>

namespace vonkel::learner {
namespace {

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_NETWORK_ACCESS_DENIED:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    default:
      return EIO;
  }
}

HANDLE HandleOf(int descriptor) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

}  // namespace

// Closing the handle releases a lock still held.
RegisterFile::~RegisterFile() {
  if (descriptor_ >= 0) ::_close(descriptor_);
}

namespace {

HANDLE OpenHandle(const std::string& path, DWORD desired, DWORD disposition,
                  SECURITY_ATTRIBUTES* security) {
  // Reads and writes stay shared: the package's other programs use the register meanwhile.
  // FILE_FLAG_OPEN_REPARSE_POINT: a link planted at the name is opened itself, and refused
  // below, never followed to its target. FILE_SHARE_DELETE lets another computer remove a lock
  // file this one is reading.
  return ::CreateFileA(path.c_str(), desired,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, security,
                       disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// A new register: the system, administrators and its creator keep full control, and every
// signed-in account may read and write it (files in the shared documents folder otherwise give
// other accounts read access only).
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

// Locks cover one byte far past any register's end. Windows locks are mandatory for the
// range they cover, so locking the records would stop the programs that never lock.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;
constexpr DWORD kLockOffsetLow = 0xFFFFFFF0;

}  // namespace

bool RegisterFile::Open(const std::string& path, Access access) {
  if (descriptor_ >= 0) Close();
  const bool read_only = access == Access::kReadOnly || access == Access::kReadUncached ||
                         access == Access::kReadPrivate;
  const DWORD desired = read_only ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  HANDLE handle = access == Access::kCreateNew ? CreateShared(path, desired)
                  : access == Access::kCreatePrivate
                      ? OpenHandle(path, desired, CREATE_NEW, nullptr)
                      : OpenHandle(path, desired, OPEN_EXISTING, nullptr);
  if (handle == INVALID_HANDLE_VALUE && access == Access::kReadWriteCreate &&
      ::GetLastError() == ERROR_FILE_NOT_FOUND) {
    // CREATE_NEW, never CREATE_ALWAYS: a file another program created a moment ago is kept
    // and extended, not truncated.
    handle = CreateShared(path, desired);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS) {
      handle = OpenHandle(path, desired, OPEN_EXISTING, nullptr);
    }
  }
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // Windows refuses to open a folder as a file with "access denied".
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    const bool is_folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    last_error_ = error == ERROR_ACCESS_DENIED && is_folder ? EISDIR : ErrnoOf(error);
    return false;
  }
  // A device (NUL, CON, a pipe) at the path is no register; nor is a link or a second name.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    last_error_ = EINVAL;
    return false;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileInformationByHandle(handle, &information)) {
    int refused = 0;
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) refused = ELOOP;
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) refused = EISDIR;
    if (information.nNumberOfLinks > 1) refused = EMLINK;
    if (refused != 0) {
      ::CloseHandle(handle);
      last_error_ = refused;
      return false;
    }
  }
  const int descriptor =
      ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), read_only ? _O_RDONLY : 0);
  if (descriptor < 0) {
    last_error_ = errno;
    ::CloseHandle(handle);
    return false;
  }
  descriptor_ = descriptor;
  written_ = false;
  locked_ = false;
  last_error_ = 0;
  return true;
}

bool RegisterFile::Take(Lock lock) {
  OVERLAPPED position{};
  position.Offset = kLockOffsetLow;
  position.OffsetHigh = kLockOffsetHigh;
  const DWORD flags = lock == Lock::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
  if (!::LockFileEx(HandleOf(descriptor_), flags, 0, 1, 0, &position)) {
    const DWORD error = ::GetLastError();
    // A file system without locks works as it did before locks were taken.
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return true;
    last_error_ = ErrnoOf(error);
    return false;
  }
  locked_ = true;
  return true;
}

std::int64_t RegisterFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  const DWORD wanted =
      static_cast<DWORD>(std::min<std::size_t>(buffer.size(), std::numeric_limits<DWORD>::max()));
  OVERLAPPED position = At(offset);
  DWORD count = 0;
  if (!::ReadFile(HandleOf(descriptor_), buffer.data(), wanted, &count, &position)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    last_error_ = ErrnoOf(error);
    return -1;
  }
  bytes_read_ += count;
  return count;
}

bool RegisterFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (bytes.size() > std::numeric_limits<DWORD>::max()) {
    last_error_ = EFBIG;
    return false;
  }
  OVERLAPPED position = At(offset);
  DWORD count = 0;
  if (!::WriteFile(HandleOf(descriptor_), bytes.data(), static_cast<DWORD>(bytes.size()), &count,
                   &position)) {
    last_error_ = ErrnoOf(::GetLastError());
    return false;
  }
  written_ = true;
  if (count != bytes.size()) {
    last_error_ = EIO;
    return false;
  }
  return true;
}

std::int64_t RegisterFile::Length() {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(HandleOf(descriptor_), &size)) {
    last_error_ = ErrnoOf(::GetLastError());
    return -1;
  }
  return size.QuadPart;
}

bool RegisterFile::Truncate(std::uint64_t length) {
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(length);
  const HANDLE handle = HandleOf(descriptor_);
  // The file pointer is not used otherwise: reads and writes name their offsets.
  if (!::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle)) {
    last_error_ = ErrnoOf(::GetLastError());
    return false;
  }
  written_ = true;
  return true;
}

bool RegisterFile::Flush() {
  if (!::FlushFileBuffers(HandleOf(descriptor_))) {
    last_error_ = ErrnoOf(::GetLastError());
    return false;
  }
  written_ = false;
  return true;
}

bool RegisterFile::Close() {
  if (descriptor_ < 0) return true;
  bool ok = true;
  if (written_ && !::FlushFileBuffers(HandleOf(descriptor_))) {
    last_error_ = ErrnoOf(::GetLastError());
    ok = false;
  }
  if (locked_) {
    OVERLAPPED position{};
    position.Offset = kLockOffsetLow;
    position.OffsetHigh = kLockOffsetHigh;
    ::UnlockFileEx(HandleOf(descriptor_), 0, 1, 0, &position);
    locked_ = false;
  }
  if (::_close(descriptor_) != 0) {
    last_error_ = errno;
    ok = false;
  }
  descriptor_ = -1;
  written_ = false;
  return ok;
}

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
  if (attributes == INVALID_FILE_ATTRIBUTES) return ErrnoOf(::GetLastError());
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      !::SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
    return ErrnoOf(::GetLastError());
  }
  return 0;
}

int RemoveRegisterEntry(const std::string& path) {
  return ::DeleteFileA(path.c_str()) ? 0 : ErrnoOf(::GetLastError());
}

int MakeRegisterFolder(const std::string& path) {
  return ::CreateDirectoryA(path.c_str(), nullptr) ? 0 : ErrnoOf(::GetLastError());
}

int RemoveRegisterFolder(const std::string& path) {
  return ::RemoveDirectoryA(path.c_str()) ? 0 : ErrnoOf(::GetLastError());
}

int FolderKind(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ENOENT;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return ELOOP;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ENOTDIR;
}

int RenameRegisterEntry(const std::string& from, const std::string& to) {
  return ::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)
             ? 0
             : ErrnoOf(::GetLastError());
}

std::string ThisMachineName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  if (!::GetComputerNameA(name, &size)) return {};
  // A process number reused after a restart reads as live: such a lock waits for the
  // unchanged-for-a-while rule instead.
  return name;
}

long ThisProcessId() {
  return static_cast<long>(::GetCurrentProcessId());
}

bool ProcessIsGone(long id) {
  if (id <= 0) return false;
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
  if (process == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return ended;
}

}  // namespace vonkel::learner
