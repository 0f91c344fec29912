#pragma once
// A file in a folder that every account of the machine shares (the learner register, its
// lock's holder) or in the user's own folder: never opened through a link, kept open only when
// it is an ordinary file with one name, read and written at offsets, and locked the way the
// package's other programs know. Errors are the standard library's errno values (<cerrno>)
// on every system.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vonkel::platform {

class SharedFile {
 public:
  enum class Opening {
    kRead,           // reading only
    kReadUncached,   // reading past the client's cache where the system can: buffers, offsets
                     // and lengths are then aligned to 4096 bytes
    kReadOwn,        // reading a file of this user's own only (EPERM for another's); where the
                     // user's folder keeps others out (Windows), as kRead
    kReadWrite,      // an existing file
    kCreateShared,   // a new file only, made atomically (also on file servers), readable and
                     // writable by every account whatever the creator's defaults
    kCreatePrivate,  // a new file only, readable and writable by its owner alone
  };

  enum class Lock {
    kShared,     // no writer of ours changes the file meanwhile
    kExclusive,  // no other reader or writer of ours meanwhile
  };

  SharedFile() = default;
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;
  // Closes a file still open (which releases its lock), reporting nothing.
  virtual ~SharedFile() = default;

  // Each call returns 0 or the errno value of what failed.

  // Waits until the lock is held; Close releases it. The lock is advisory: programs that never
  // lock read and write the file meanwhile. ENOLCK where the file system has no locks.
  virtual int TakeLock(Lock lock) = 0;
  // Reads up to `buffer.size()` bytes at `offset` with one call; `count` is 0 at the end.
  virtual int ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer, std::size_t& count) = 0;
  // Writes `bytes` at `offset` with one call; `count` says how many went out.
  virtual int WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes,
                      std::size_t& count) = 0;
  virtual int Length(std::uint64_t& length) = 0;
  // Cuts the file back to `length` bytes.
  virtual int Truncate(std::uint64_t length) = 0;
  // Writes what was written so far to the disk.
  virtual int Flush() = 0;
  // Closes the file, releasing a lock; no call but destruction may follow.
  virtual int Close() = 0;
};

struct SharedFileOpening {
  std::unique_ptr<SharedFile> file;  // null when the open failed
  int error = 0;                     // its errno value then
};

// Opens `path` as asked. Never follows a link at the path (ELOOP) and never waits for a device
// or a pipe (EINVAL); a folder gives EISDIR, a second name for another file EMLINK.
SharedFileOpening OpenSharedFile(const std::string& path, SharedFile::Opening opening);

}  // namespace vonkel::platform
