/*
 * Carries out each operation on the register file through platform::SharedFile, turning its errno
 * results into true or false (or -1) and keeping the last failure. A successful Open puts the file
 * in file_, and the calls that read, write, lock or flush use it unchecked, so they need an open
 * file; Close also accepts a closed one. Writes and Truncate set written_, Flush clears it, and
 * Close consults it to decide whether a flush is due.
 */
#include "learner/register_file.h"

#include <cerrno>

namespace vonkel::learner {

using platform::SharedFile;

RegisterFile::~RegisterFile() = default;

// Success leaves last_error_ as it was, so a later good call does not erase an earlier failure;
// only a successful Open resets it to 0.
bool RegisterFile::Succeeded(int error) {
  if (error == 0) return true;
  last_error_ = error;
  return false;
}

bool RegisterFile::Open(const std::string& path, Access access) {
  // Letting go of the earlier file first means that no file is open after a failed Open.
  if (file_) Close();
  platform::SharedFileOpening opened;
  switch (access) {
    case Access::kReadOnly:
      opened = platform::OpenSharedFile(path, SharedFile::Opening::kRead);
      break;
    case Access::kReadUncached:
      opened = platform::OpenSharedFile(path, SharedFile::Opening::kReadUncached);
      break;
    case Access::kReadPrivate:
      opened = platform::OpenSharedFile(path, SharedFile::Opening::kReadOwn);
      break;
    case Access::kReadWrite:
      opened = platform::OpenSharedFile(path, SharedFile::Opening::kReadWrite);
      break;
    case Access::kReadWriteCreate:
      // An existing file is opened without creating: in a world-writable sticky folder the
      // kernel refuses a create on another account's file (fs.protected_regular). Never
      // truncated: a file another program created a moment ago is kept and extended.
      opened = platform::OpenSharedFile(path, SharedFile::Opening::kReadWrite);
      if (opened.error == ENOENT) {
        opened = platform::OpenSharedFile(path, SharedFile::Opening::kCreateShared);
        // Two programs can both get ENOENT; the one that creates second gets EEXIST and opens the
        // file the other made.
        if (opened.error == EEXIST) {
          opened = platform::OpenSharedFile(path, SharedFile::Opening::kReadWrite);
        }
      }
      break;
    case Access::kCreateNew:
      opened = platform::OpenSharedFile(path, SharedFile::Opening::kCreateShared);
      break;
    case Access::kCreatePrivate:
      opened = platform::OpenSharedFile(path, SharedFile::Opening::kCreatePrivate);
      break;
  }
  // EIO is used when neither a file nor an error came back, since Succeeded(0) would report
  // success with file_ still null.
  if (!opened.file) return Succeeded(opened.error != 0 ? opened.error : EIO);
  file_ = std::move(opened.file);
  written_ = false;
  last_error_ = 0;
  return true;
}

bool RegisterFile::Take(Lock lock) {
  // ENOLCK is tested before Succeeded, so it returns true without touching last_error_.
  const int error = file_->TakeLock(lock == Lock::kShared ? SharedFile::Lock::kShared
                                                          : SharedFile::Lock::kExclusive);
  // A file system without locks works as it did before locks were taken.
  return error == ENOLCK || Succeeded(error);
}

std::int64_t RegisterFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  std::size_t count = 0;
  if (!Succeeded(file_->ReadAt(offset, buffer, count))) return -1;
  bytes_read_ += count;
  return static_cast<std::int64_t>(count);
}

bool RegisterFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  std::size_t count = 0;
  if (!Succeeded(file_->WriteAt(offset, bytes, count))) return false;
  // Set before the count is checked, so that Close flushes a partial write too.
  written_ = true;
  // With 40 of 64 bytes written, Succeeded(EIO) records the error and returns false.
  return count == bytes.size() || Succeeded(EIO);
}

std::int64_t RegisterFile::Length() {
  std::uint64_t length = 0;
  if (!Succeeded(file_->Length(length))) return -1;
  return static_cast<std::int64_t>(length);
}

bool RegisterFile::Truncate(std::uint64_t length) {
  if (!Succeeded(file_->Truncate(length))) return false;
  written_ = true;
  return true;
}

bool RegisterFile::Flush() {
  if (!Succeeded(file_->Flush())) return false;
  // Cleared only on success: after a failed Flush, Close tries again.
  written_ = false;
  return true;
}

bool RegisterFile::Close() {
  if (!file_) return true;
  // Both results are stored before they are combined, so a failed flush does not keep the file
  // from being closed. If both steps fail, last_error_ holds the error from closing.
  const bool flushed = !written_ || Flush();
  const bool closed = Succeeded(file_->Close());
  file_.reset();
  written_ = false;
  return flushed && closed;
}

}  // namespace vonkel::learner
