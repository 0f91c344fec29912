#pragma once
// The register file as the register's code uses it: how each use opens it, what a failure
// leaves to report, and what was read. The system calls are platform::SharedFile's. Locks are
// advisory: our own programs wait for each other, while the package's other programs, which
// never lock, read and write the file as before.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/shared_file.h"

namespace vonkel::learner {

class RegisterFile {
 public:
  enum class Access {
    kReadOnly,         // for looking at the register without any chance of changing it
    kReadUncached,     // the same, past the client's cache where the system can (a lock file
                       // made anew under the same name must not read as the one before)
    kReadWrite,        // an existing file only
    kReadWriteCreate,  // an existing file, or a new empty one
    kCreateNew,        // a new file only, made atomically (also on file servers): the lock file
    kCreatePrivate,    // a new file only, readable and writable by its owner alone: the spool
    kReadPrivate,      // for reading a file of this user's own (EPERM for another's); on
                       // Windows, where the user's folder keeps others out, as kReadOnly
  };

  RegisterFile() = default;
  RegisterFile(const RegisterFile&) = delete;
  RegisterFile& operator=(const RegisterFile&) = delete;
  // Closes a file that is still open, without reporting anything.
  ~RegisterFile();

  enum class Lock {
    kShared,     // looking up: no writer of ours changes the file meanwhile
    kExclusive,  // a read-modify-write: no other reader or writer of ours meanwhile
  };

  // False when the path cannot be opened as asked or does not name an ordinary file with one
  // link. Never follows a link at the path (ELOOP) and never waits for a device or a pipe; a
  // hard link to another file gives EMLINK. A file this call creates is made readable and
  // writable by every account, as the register is shared by all users of the machine.
  bool Open(const std::string& path, Access access);

  // Waits until the lock is held; it is released by Close. False when the system refuses it.
  bool Take(Lock lock);

  // Reads up to `buffer.size()` bytes at `offset`: the number read, 0 at the end of the file,
  // or -1 on an error.
  std::int64_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer);

  // Writes all of `bytes` at `offset` with one call; false unless every byte was written.
  bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);

  // The file's length in bytes, or -1 on an error.
  std::int64_t Length();

  // Cuts the file back to `length` bytes; false on an error.
  bool Truncate(std::uint64_t length);

  // Writes anything written so far to the disk; false when that fails.
  bool Flush();

  // Flushes anything written to the disk, then closes (releasing a lock); false when either
  // step fails.
  bool Close();

  // The errno value of the last failed call, 0 when none failed.
  int last_error() const { return last_error_; }

  // Bytes ReadAt returned through this object so far, over every file it opened.
  std::uint64_t bytes_read() const { return bytes_read_; }

 private:
  // Keeps `error` as the last one; false when there was one.
  bool Succeeded(int error);

  std::unique_ptr<platform::SharedFile> file_;  // null while closed
  bool written_ = false;
  int last_error_ = 0;
  std::uint64_t bytes_read_ = 0;
};

}  // namespace vonkel::learner
