#include "learner/student_database.h"

#include <atomic>
#include <cerrno>
#include <optional>
#include <thread>
#include <vector>

#include "learner/documents_folder.h"
#include "learner/register_file.h"
#include "learner/register_index.h"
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

std::atomic<std::uint64_t> bytes_read_from_registers{0};

// A register file whose reads are counted in the process's total when it goes.
class CountedFile : public RegisterFile {
 public:
  ~CountedFile() { bytes_read_from_registers += bytes_read(); }
};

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
    CountedFile file;
    StudentRecord::Bytes back{};
    if (file.Open(path, RegisterFile::Access::kReadOnly) &&
        file.ReadAt(offset, back) == static_cast<std::int64_t>(back.size()) && back == expected) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(attempt < 10 ? 2 : 30));
  }
  return false;
}

// Appends `record` at `append_at` of a file `length` bytes long, flushes it, reads it back and
// closes the file; then checks that the record can be read through a fresh open.
RegisterAnswer Append(RegisterFile& file, const std::string& path, std::uint64_t length,
                      std::uint64_t append_at, const StudentRecord& record) {
  RegisterUpdate update(file, length);
  if (!update.Write(append_at, record.bytes())) return FileFailure(file, "write");
  if (!update.Commit()) return FileFailure(file, "write");
  // Read back from the server: a mount that took the write but lost it must not pass.
  StudentRecord::Bytes back{};
  if (file.ReadAt(append_at, back) != static_cast<std::int64_t>(back.size()) ||
      back != record.bytes()) {
    update.Undo();
    return Failed(EIO, "the appended record did not read back");
  }
  if (!file.Close()) return FileFailure(file, "close");
  // Before the lock goes, the record must be where the next holder (another computer) reads:
  // some clients pass writes on to the server only after close, so look through a fresh open.
  if (!VisibleThroughFreshOpen(path, append_at, record.bytes())) {
    return Failed(EIO, "the appended record did not reach the register");
  }
  RegisterAnswer answer;
  answer.ok = true;
  answer.number = StudentNumberOf(record.bytes());
  return answer;
}

// The name screen's step with the index: only what was appended since the last registration of
// this process is read, and the one record the index points to.
RegisterAnswer RegisterThroughIndex(RegisterFile& file, const std::string& path,
                                    std::string_view name) {
  RegisterIndex& index = RegisterIndex::For(path);
  std::lock_guard guard(index.mutex());
  for (int pass = 0; pass < 2; ++pass) {
    const ScanOutcome scan = index.CatchUp(file);
    if (!ReadEveryWholeRecord(scan)) {
      index.Clear();
      return FileFailure(file, "read");
    }
    if (const std::optional<std::uint64_t> at = index.LastOffsetOf(name)) {
      StudentRecord::Bytes bytes{};
      if (file.ReadAt(*at, bytes) == static_cast<std::int64_t>(bytes.size()) &&
          KeysMatch(bytes, name, "", "")) {
        RegisterAnswer found;
        found.ok = file.Close();
        if (!found.ok) return FileFailure(file, "close");
        found.number = StudentNumberOf(bytes);
        return found;
      }
      index.Clear();  // the record changed under the index: read the file whole once
      continue;
    }
    const auto number =
        static_cast<std::uint16_t>(index.last_number() ? *index.last_number() + 1 : 1);
    const StudentRecord fresh = StudentRecord::Fresh(number, name, "", "", 1, 1);
    const std::uint64_t append_at = index.end();
    RegisterAnswer answer = Append(file, path, scan.length, append_at, fresh);
    if (answer.ok) {
      index.Add(append_at, fresh.bytes());
    } else {
      index.Clear();
    }
    return answer;
  }
  return Failed(EIO, "the register changed while it was read");
}

// A lookup of a name with no other keys: only what was appended since the index was last
// brought up to date is read, and the one record it points to.
RegisterAnswer LookUpThroughIndex(RegisterFile& file, const std::string& path,
                                  std::string_view name) {
  RegisterIndex& index = RegisterIndex::For(path);
  std::lock_guard guard(index.mutex());
  for (int pass = 0; pass < 2; ++pass) {
    const ScanOutcome scan = index.CatchUp(file);
    if (!ReadEveryWholeRecord(scan)) {
      index.Clear();
      return FileFailure(file, "read");
    }
    RegisterAnswer answer;
    if (const std::optional<std::uint64_t> at = index.LastOffsetOf(name)) {
      StudentRecord::Bytes bytes{};
      if (file.ReadAt(*at, bytes) != static_cast<std::int64_t>(bytes.size()) ||
          !KeysMatch(bytes, name, "", "")) {
        index.Clear();  // the record changed under the index: read the file whole once
        continue;
      }
      answer.number = StudentNumberOf(bytes);
    }
    answer.ok = file.Close();
    if (!answer.ok) return FileFailure(file, "close");
    return answer;
  }
  return Failed(EIO, "the register changed while it was read");
}

// What the name screen and a result count share: under both locks, find the matching records,
// count the result in them (when `count` is set) or append a fresh record when none matches.
RegisterAnswer Update(const std::string& path, int activity, int column, std::string_view name,
                      std::string_view secondkey, std::string_view thirdkey, bool count) {
  if (!record_layout::IsValidActivity(activity) || !record_layout::IsValidColumn(column)) {
    return Failed(EINVAL, "activity or column out of range");
  }
  // The lock folder first: it is the lock the other computers of a lab see.
  RegisterLock lock(path);
  switch (lock.Take(kLockPatience)) {
    case RegisterLock::State::kHeld:
      break;
    case RegisterLock::State::kBusy:
      return Failed(EAGAIN,
                    "the lock " + RegisterLock::PathFor(path) + " stays taken by another holder");
    case RegisterLock::State::kRefused:
      return Failed(lock.last_error(),
                    "the lock " + RegisterLock::PathFor(path) + " cannot be made or is no lock");
  }
  // Creating an empty file and then appending to it gives the same record numbered 1 that a
  // missing file calls for, without ever truncating a file another program just made.
  CountedFile file;
  if (!file.Open(path, RegisterFile::Access::kReadWriteCreate)) return FileFailure(file, "open");
  // Exclusive from the first read to the last write, for our programs that know only this lock.
  if (!file.Take(RegisterFile::Lock::kExclusive)) return FileFailure(file, "lock");
  if (!count) return RegisterThroughIndex(file, path, name);

  std::optional<std::uint16_t> last_number;
  std::vector<std::uint64_t> matches;
  const ScanOutcome scan = ScanRecords(file, [&](std::uint64_t offset, RecordBytes record) {
    last_number = StudentNumberOf(record);
    if (KeysMatch(record, name, secondkey, thirdkey)) matches.push_back(offset);
    return true;
  });
  if (!ReadEveryWholeRecord(scan)) return FileFailure(file, "read");
  const std::uint64_t length = scan.length;
  if (matches.empty()) {
    // The 16-bit number wraps from 65535 to 0. Right after the last whole record: an
    // incomplete record left there by a failed append holds nothing any program can read, and
    // the new record covers it whole.
    const auto number = static_cast<std::uint16_t>(last_number ? *last_number + 1 : 1);
    return Append(file, path, length, length / kRecordSize * kRecordSize,
                  StudentRecord::Fresh(number, name, secondkey, thirdkey, activity, column));
  }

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
  if (!update.Commit()) return FileFailure(file, "write");
  if (!file.Close()) return FileFailure(file, "close");
  RegisterAnswer answer;
  answer.ok = true;
  answer.number = last_number.value_or(kNoStudentNumber);
  return answer;
}

}  // namespace

std::string RegisterPath() {
  return platform::ResolveCase(GetDocumentsFolder() + std::string(kRegisterFileName));
}

RegisterAnswer LookUpStudent(const std::string& path, std::string_view name,
                             std::string_view secondkey, std::string_view thirdkey) {
  CountedFile file;
  if (!file.Open(path, RegisterFile::Access::kReadWrite)) {
    if (file.last_error() != ENOENT) return FileFailure(file, "open");
    RegisterAnswer nobody;  // no register yet: nobody is registered, and nothing failed
    nobody.ok = true;
    return nobody;
  }
  // Shared: a recording of ours never changes a record while it is being read.
  if (!file.Take(RegisterFile::Lock::kShared)) return FileFailure(file, "lock");
  // A learner of the name screen (no other keys) is what the index knows.
  if (secondkey.empty() && thirdkey.empty()) return LookUpThroughIndex(file, path, name);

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

std::uint64_t BytesReadFromRegisters() {
  return bytes_read_from_registers;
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
