#include "learner/student_database.h"

#include <cerrno>
#include <optional>
#include <thread>
#include <vector>

#include "learner/documents_folder.h"
#include "learner/register_file.h"
#include "learner/register_lock.h"
#include "learner/register_scan.h"
#include "learner/register_update.h"
#include "platform/package_path.h"

namespace vonkel::learner {
namespace {
constexpr std::uint64_t kRecordSize = record_layout::kRecordSize;
// Another computer's registration takes milliseconds; a server that stalls for a while holds
// every client up alike, so waiting this long loses nothing off the user-interface thread.
constexpr std::chrono::milliseconds kLockPatience{45000};

RegisterAnswer Failed(int error, std::string problem) {
  RegisterAnswer answer;
  answer.error = error;
  answer.problem = std::move(problem);
  return answer;
}

RegisterAnswer FileFailure(const RegisterFile& file, const char* step) {
  return Failed(file.last_error(), step);
}

bool VisibleThroughFreshOpen(const std::string& path, std::uint64_t offset,
                             const StudentRecord::Bytes& expected) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    RegisterFile file;
    StudentRecord::Bytes back{};
    if (file.Open(path, RegisterFile::Access::kReadOnly) &&
        file.ReadAt(offset, back) == static_cast<std::int64_t>(back.size()) && back == expected) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(attempt < 10 ? 2 : 30));
  }
  return false;
}

// What the name screen and a result count share: under both locks, find the matching records,
// count the result in them (when `count` is set) or append a fresh record when none matches.
RegisterAnswer Update(const std::string& path, int activity, int column, std::string_view name,
                      std::string_view secondkey, std::string_view thirdkey, bool count) {
  if (!record_layout::IsValidActivity(activity) || !record_layout::IsValidColumn(column)) {
    return Failed(EINVAL, "activity or column out of range");
  }
  // The lock file first: it is the lock the other computers of a lab see.
  RegisterLock lock(path);
  switch (lock.Take(kLockPatience)) {
    case RegisterLock::State::kHeld:
      break;
    case RegisterLock::State::kBusy:
      return Failed(EAGAIN, "the lock file " + RegisterLock::PathFor(path) +
                                " stays taken by another holder");
    case RegisterLock::State::kRefused:
      return Failed(lock.last_error(), "the lock file " + RegisterLock::PathFor(path) +
                                           " cannot be made or is no lock file");
  }
  // Creating an empty file and then appending to it gives the same record numbered 1 that a
  // missing file calls for, without ever truncating a file another program just made.
  RegisterFile file;
  if (!file.Open(path, RegisterFile::Access::kReadWriteCreate)) return FileFailure(file, "open");
  // Exclusive from the first read to the last write, for our programs that know only this lock.
  if (!file.Take(RegisterFile::Lock::kExclusive)) return FileFailure(file, "lock");

  std::optional<std::uint16_t> last_number;
  std::uint16_t last_match_number = kNoStudentNumber;
  std::vector<std::uint64_t> matches;
  const ScanOutcome scan = ScanRecords(file, [&](std::uint64_t offset, RecordBytes record) {
    last_number = StudentNumberOf(record);
    if (KeysMatch(record, name, secondkey, thirdkey)) {
      matches.push_back(offset);
      last_match_number = *last_number;
    }
    return true;
  });
  if (!ReadEveryWholeRecord(scan)) return FileFailure(file, "read");
  if (!count && !matches.empty()) {
    RegisterAnswer found;
    found.ok = file.Close();
    found.number = found.ok ? last_match_number : kNoStudentNumber;
    return found;
  }
  const std::uint64_t length = scan.length;

  // Every change is undone when any write fails, so a failure leaves the file as it was.
  RegisterUpdate update(file, length);
  for (const std::uint64_t offset : matches) {
    StudentRecord::Bytes bytes{};
    if (file.ReadAt(offset, bytes) != static_cast<std::int64_t>(bytes.size())) {
      update.Undo();
      return FileFailure(file, "read");
    }
    StudentRecord record(bytes);
    record.CountResult(activity, column);
    if (!update.Write(offset, record.bytes())) return FileFailure(file, "write");
  }

  RegisterAnswer answer;
  answer.number = last_number.value_or(kNoStudentNumber);
  std::optional<StudentRecord> appended;
  std::uint64_t append_at = 0;
  if (matches.empty()) {
    // The 16-bit number wraps from 65535 to 0.
    const auto number = static_cast<std::uint16_t>(last_number ? *last_number + 1 : 1);
    appended = StudentRecord::Fresh(number, name, secondkey, thirdkey, activity, column);
    // Right after the last whole record: an incomplete record left there by a failed append
    // holds nothing any program can read, and the new record covers it whole.
    append_at = length / kRecordSize * kRecordSize;
    if (!update.Write(append_at, appended->bytes())) return FileFailure(file, "write");
    answer.number = number;
  }
  if (!update.Commit()) return FileFailure(file, "write");
  if (appended) {
    // Read back from the server: a mount that took the write but lost it must not pass.
    StudentRecord::Bytes back{};
    if (file.ReadAt(append_at, back) != static_cast<std::int64_t>(back.size()) ||
        back != appended->bytes()) {
      update.Undo();
      return Failed(EIO, "the appended record did not read back");
    }
  }
  if (!file.Close()) return FileFailure(file, "close");
  // Before the lock goes, the record must be where the next holder (another computer) reads:
  // some clients pass writes on to the server only after close, so look through a fresh open.
  if (appended && !VisibleThroughFreshOpen(path, append_at, appended->bytes())) {
    return Failed(EIO, "the appended record did not reach the register");
  }
  answer.ok = true;
  return answer;
}

}  // namespace

std::string RegisterPath() {
  return platform::ResolveCase(GetDocumentsFolder() + std::string(kRegisterFileName));
}

RegisterAnswer LookUpStudent(const std::string& path, std::string_view name,
                             std::string_view secondkey, std::string_view thirdkey) {
  RegisterFile file;
  if (!file.Open(path, RegisterFile::Access::kReadWrite)) {
    if (file.last_error() != ENOENT) return FileFailure(file, "open");
    RegisterAnswer nobody;  // no register yet: nobody is registered, and nothing failed
    nobody.ok = true;
    return nobody;
  }
  // Shared: a recording of ours never changes a record while it is being read.
  if (!file.Take(RegisterFile::Lock::kShared)) return FileFailure(file, "lock");

  RegisterAnswer answer;
  const ScanOutcome scan = ScanRecords(file, [&](std::uint64_t, RecordBytes record) {
    // A later match overrides an earlier one.
    if (KeysMatch(record, name, secondkey, thirdkey)) answer.number = StudentNumberOf(record);
    return true;
  });
  const bool closed = file.Close();
  if (!ReadEveryWholeRecord(scan)) return FileFailure(file, "read");
  if (!closed) return FileFailure(file, "close");
  answer.ok = true;
  return answer;
}

RegisterAnswer RecordResultAt(const std::string& path, int activity, int column,
                              std::string_view name, std::string_view secondkey,
                              std::string_view thirdkey) {
  return Update(path, activity, column, name, secondkey, thirdkey, /*count=*/true);
}

RegisterAnswer RegisterLearnerAt(const std::string& path, std::string_view name) {
  return Update(path, 1, 1, name, "", "", /*count=*/false);
}

std::uint16_t FindStudent(std::string_view name, std::string_view secondkey,
                          std::string_view thirdkey) {
  const RegisterAnswer answer = LookUpStudent(RegisterPath(), name, secondkey, thirdkey);
  return answer.ok ? answer.number : kNoStudentNumber;
}

std::uint16_t RecordStudentResult(int activity, int column, std::string_view name,
                                  std::string_view secondkey, std::string_view thirdkey) {
  const RegisterAnswer answer =
      RecordResultAt(RegisterPath(), activity, column, name, secondkey, thirdkey);
  return answer.ok ? answer.number : kNoStudentNumber;
}

}  // namespace vonkel::learner
