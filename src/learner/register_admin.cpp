/*
 * Carries out the register's upkeep: a check that reports, a repair of access rights and leftover
 * locks, a backup and a restore. Each task writes its findings to the streams it is given and
 * returns an exit code for the tool. The check takes no lock, while backup and restore hold the
 * register's lock and then a lock on the open file, so that registrations stay out while the bytes
 * are copied. Both copy the register whole through memory, and record counts come from dividing
 * its size by the record size.
 */
#include "learner/register_admin.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <span>
#include <system_error>
#include <vector>

#include "learner/register_file.h"
#include "learner/register_keeper.h"
#include "learner/register_lock.h"
#include "learner/register_tool.h"
#include "learner/student_record.h"
#include "platform/shared_folder.h"

namespace vonkel::learner {
namespace {

constexpr const char* kProgram = "vonkel-register";
// For backup and restore; RepairRegister sets its own wait from the age at which a lock counts as
// stale.
constexpr std::chrono::milliseconds kLockPatience{30000};
constexpr std::uint64_t kRecordSize = record_layout::kRecordSize;

std::string Message(int error) {
  return std::generic_category().message(error);
}

// Reads on from the number of bytes already held, so a short read does no harm, and takes a read
// of 0 as the end. On false `bytes` may hold the first part of the file, and the reason is in
// file.last_error().
bool ReadWhole(RegisterFile& file, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  std::vector<std::uint8_t> chunk(1 << 16);
  for (;;) {
    const std::int64_t got = file.ReadAt(bytes.size(), chunk);
    if (got < 0) return false;
    if (got == 0) return true;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  }
}

// Both locks our programs know, or a message on `err`.
bool TakeLocks(RegisterLock& lock, std::ostream& err, const std::string& path) {
  switch (lock.Take(kLockPatience)) {
    case RegisterLock::State::kHeld:
      return true;
    case RegisterLock::State::kBusy:
      err << kProgram << ": " << RegisterLock::PathFor(path)
          << ": the register stays locked by another program:\n"
          << lock.other_holder();
      return false;
    case RegisterLock::State::kRefused:
      err << kProgram << ": " << RegisterLock::PathFor(path)
          << ": the lock cannot be made: " << Message(lock.last_error()) << '\n';
      return false;
  }
  return false;
}

// Keeps the closing separator, "/a/b.dat" giving "/a/", and takes either kind of slash. A bare
// file name gives ".", the current directory.
std::string FolderOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? "." : path.substr(0, separator + 1);
}

}  // namespace

// Goes on after a problem, so that one run reports as much as it can; a single problem is enough
// for kToolExitMustAct.
int CheckRegister(const std::string& path, std::ostream& out) {
  bool healthy = true;
  auto problem = [&](const std::string& line) {
    out << "  PROBLEM: " << line << '\n';
    healthy = false;
  };
  out << "Register " << path << ":\n";
  const std::string folder_problem = platform::SharedFolderProblem(FolderOf(path));
  if (folder_problem.empty()) {
    out << "  folder: open to every account\n";
  } else {
    problem("the folder " + FolderOf(path) + ": " + folder_problem);
  }

  RegisterFile file;
  if (!file.Open(path, RegisterFile::Access::kReadOnly)) {
    // A register that does not exist yet is a normal state and leaves the result healthy.
    if (file.last_error() == ENOENT) {
      out << "  no register yet: the menu makes it when the first learner types a name\n";
    } else {
      problem("cannot be read: " + Message(file.last_error()));
    }
  } else {
    out << "  readable: yes\n";
    const std::string file_problem = platform::SharedFileProblem(path);
    if (file_problem.empty()) {
      out << "  writable by every account: yes\n";
    } else {
      problem("not writable by every account: " + file_problem +
              "; vonkel-register --repair puts it right");
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadWhole(file, bytes)) {
      // Any remainder means the file does not end on a record boundary: two and a half records are
      // reported as half a record's bytes after 2 whole records.
      problem("a read failed: " + Message(file.last_error()));
    } else if (bytes.size() % kRecordSize != 0) {
      problem("ends with an incomplete record: " + std::to_string(bytes.size() % kRecordSize) +
              " bytes after " + std::to_string(bytes.size() / kRecordSize) + " whole records");
    } else {
      out << "  whole records: " << bytes.size() / kRecordSize << '\n';
    }
  }

  const std::string lock_path = RegisterLock::PathFor(path);
  // A folder at this path is the lock itself, and 0 says it is there, which is no problem in
  // itself. ENOENT means no lock and prints nothing; any other error means something else occupies
  // the path.
  if (const int kind = platform::FolderKind(lock_path); kind == 0) {
    out << "  lock: present (a registration under way, or left by a program that ended "
           "while it held it; --repair removes one left behind)\n";
  } else if (kind != ENOENT) {
    problem(lock_path + " is no lock (" + Message(kind) +
            "): it stops every registration; remove it");
  }

  const std::string spool = RegisterKeeper::DefaultSpoolPath();
  // An empty spool path is not searched and counts as nobody waiting.
  const std::size_t waiting = spool.empty() ? 0 : CountSpooled(spool);
  if (waiting > 0) {
    problem(std::to_string(waiting) + " learners of this account wait in " + spool +
            " for the register");
  } else {
    out << "  learners waiting in this account's spool: none\n";
  }
  out << (healthy ? "All is well.\n" : "The register needs an administrator.\n");
  return healthy ? kToolExitOk : kToolExitMustAct;
}

// Works through folder, file and lock in turn, and a file that cannot be repaired does not keep
// the lock from being dealt with. The exit code remembers a failure of either of the last two.
int RepairRegister(const std::string& path, std::ostream& out, std::ostream& err) {
  int code = kToolExitOk;
  if (!platform::SharedFolderProblem(FolderOf(path)).empty()) {
    if (platform::MakeSharedFolder(FolderOf(path)) &&
        platform::SharedFolderProblem(FolderOf(path)).empty()) {
      out << "The folder " << FolderOf(path) << " is open to every account.\n";
    }
  }
  const std::string problem = platform::SharedFileProblem(path);
  if (problem.empty()) {
    out << "The register " << path << " is writable by every account.\n";
  } else if (const int error = platform::RepairSharedFile(path); error != 0) {
    err << kProgram << ": " << path << ": cannot repair: " << Message(error) << '\n';
    code = kToolExitProblem;
  } else {
    out << "The register " << path << " is writable by every account again.\n";
  }
  // A lock left behind goes with the usual rule: only when provably stale.
  RegisterLock lock(path);
  // Waiting two seconds longer than the stale age lets even a lock left just before this call grow
  // old enough to be taken over. Releasing it at once then clears the path.
  if (lock.Take(RegisterLock::kStaleAfter + std::chrono::seconds(2)) ==
      RegisterLock::State::kHeld) {
    lock.Release();
  } else {
    err << kProgram << ": " << RegisterLock::PathFor(path)
        << ": a lock that stays; remove it when no menu runs\n";
    code = kToolExitProblem;
  }
  return code;
}

// Copies the bytes as they stand. An incomplete last record is copied too but not counted in the
// message, and RestoreRegister refuses such a backup.
int BackUpRegister(const std::string& path, const std::string& backup, std::ostream& out,
                   std::ostream& err) {
  RegisterLock lock(path);
  if (!TakeLocks(lock, err, path)) return kToolExitProblem;
  RegisterFile file;
  std::vector<std::uint8_t> bytes;
  // The chain stops at the first step that fails, so last_error() belongs to that step.
  if (!file.Open(path, RegisterFile::Access::kReadOnly) ||
      !file.Take(RegisterFile::Lock::kShared) || !ReadWhole(file, bytes)) {
    err << kProgram << ": " << path << ": " << Message(file.last_error()) << '\n';
    return kToolExitProblem;
  }
  RegisterFile copy;
  // kCreateNew refuses an existing file, so an earlier backup is not overwritten. Close is part of
  // the test because a write error may only show up there.
  if (!copy.Open(backup, RegisterFile::Access::kCreateNew) || !copy.WriteAt(0, bytes) ||
      !copy.Close()) {
    err << kProgram << ": " << backup
        << ": cannot write the backup (it must not exist yet): " << Message(copy.last_error())
        << '\n';
    return kToolExitProblem;
  }
  out << "Backed up " << bytes.size() / kRecordSize << " records of " << path << " to " << backup
      << ".\n";
  return kToolExitOk;
}

// Reads and checks the backup before locking or opening the register, so an unreadable or
// incomplete backup leaves the register as it was. An empty backup passes the check, 0 being a
// multiple of the record size, and empties the register.
int RestoreRegister(const std::string& path, const std::string& backup, std::ostream& out,
                    std::ostream& err) {
  RegisterFile source;
  std::vector<std::uint8_t> bytes;
  if (!source.Open(backup, RegisterFile::Access::kReadOnly) || !ReadWhole(source, bytes)) {
    err << kProgram << ": " << backup << ": " << Message(source.last_error()) << '\n';
    return kToolExitProblem;
  }
  if (bytes.size() % kRecordSize != 0) {
    err << kProgram << ": " << backup << ": ends with an incomplete record; not restored\n";
    return kToolExitProblem;
  }
  RegisterLock lock(path);
  if (!TakeLocks(lock, err, path)) return kToolExitProblem;
  RegisterFile file;
  // Writes into the existing file instead of putting a new one in its place, which keeps its mode
  // and owner. Truncating comes after the exclusive lock, so no reader holding the shared lock
  // sees the file emptied, and before the write, so no old records remain: 4 records over 10 would
  // otherwise leave 6 behind.
  if (!file.Open(path, RegisterFile::Access::kReadWriteCreate) ||
      !file.Take(RegisterFile::Lock::kExclusive) || !file.Truncate(0) || !file.WriteAt(0, bytes) ||
      !file.Close()) {
    err << kProgram << ": " << path << ": cannot restore: " << Message(file.last_error()) << '\n';
    return kToolExitProblem;
  }
  out << "Restored " << bytes.size() / kRecordSize << " records from " << backup << " into " << path
      << "; it keeps its own mode and owner.\n";
  return kToolExitOk;
}

}  // namespace vonkel::learner
