#pragma once
// The register file's few system calls, kept in one place so that another platform replaces
// only this file. Locks are advisory: our own programs wait for each other, while the
// package's other programs, which never lock, read and write the file as before.

#include <cstdint>
#include <span>
#include <string>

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

  // The system's error number of the last failed call, 0 when none failed.
  int last_error() const { return last_error_; }

  // Bytes ReadAt returned through this object so far, over every file it opened.
  std::uint64_t bytes_read() const { return bytes_read_; }

 private:
  int descriptor_ = -1;
  bool written_ = false;
  bool locked_ = false;  // only Windows must unlock before closing
  int last_error_ = 0;
  std::uint64_t bytes_read_ = 0;
};

// The few calls on names in the register's folder that the lock file needs; each returns 0 or
// the system's error number. Neither follows a link.
int RemoveRegisterEntry(const std::string& path);
int RenameRegisterEntry(const std::string& from, const std::string& to);
// A folder made with one call, which file servers decide atomically (also where an exclusive
// create of a file is not carried to the server, as with smbnetfs): EEXIST when it exists.
int MakeRegisterFolder(const std::string& path);
int RemoveRegisterFolder(const std::string& path);
// 0 for a real folder at `path`, ENOENT when nothing is there, ELOOP for a link (or reparse
// point), ENOTDIR for anything else.
int FolderKind(const std::string& path);

// Makes the folder for data every account shares (the documents folder): writable by all with
// the sticky bit on POSIX systems, whatever the umask, and with an access list that lets every
// signed-in account change files on Windows. It appears whole or not at all: it is made under
// another name and then renamed. True when a folder is at `path` afterwards, also one made by
// another process meanwhile.
bool MakeSharedFolder(const std::string& path);

// Empty when every account can make and write files in the folder (writable by all, or by its
// group with the set-group-ID bit: the group-based alternative); otherwise why not.
std::string SharedFolderProblem(const std::string& path);

// Empty when every account can write the register file at `path` (writable by all, or by the
// group of a group-based folder); otherwise why not.
std::string SharedFileProblem(const std::string& path);

// Gives the register file the mode (and, run as root, the group) every account needs to write
// it: 0666, or 0664 with the folder's group where the folder is group-based. 0 or the error.
int RepairSharedFile(const std::string& path);

// This computer, as a lock file names it: its host name and an identity of this boot, so that
// a lock left by a process of an earlier boot is seen as stale.
std::string ThisMachineName();
long ThisProcessId();
// True only when no process `id` runs on this computer now.
bool ProcessIsGone(long id);

}  // namespace vonkel::learner
