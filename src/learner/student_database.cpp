#include "learner/student_database.h"

#include <optional>
#include <vector>

#include "learner/documents_folder.h"
#include "learner/register_file.h"
#include "learner/register_scan.h"
#include "learner/register_update.h"
#include "platform/package_path.h"

namespace vonkel::learner {
namespace {
constexpr std::uint64_t kRecordSize = record_layout::kRecordSize;
}  // namespace

std::string RegisterPath() {
  return platform::ResolveCase(GetDocumentsFolder() + std::string(kRegisterFileName));
}

std::uint16_t FindStudent(std::string_view name, std::string_view secondkey,
                          std::string_view thirdkey) {
  RegisterFile file;
  if (!file.Open(RegisterPath(), RegisterFile::Access::kReadWrite)) return kNoStudentNumber;
  // Shared: a recording of ours never changes a record while it is being read.
  if (!file.Take(RegisterFile::Lock::kShared)) return kNoStudentNumber;

  std::uint16_t answer = kNoStudentNumber;
  const ScanOutcome scan = ScanRecords(file, [&](std::uint64_t, RecordBytes record) {
    // A later match overrides an earlier one.
    if (KeysMatch(record, name, secondkey, thirdkey)) answer = StudentNumberOf(record);
    return true;
  });
  const bool closed = file.Close();
  if (!ReadEveryWholeRecord(scan) || !closed) return kNoStudentNumber;
  return answer;
}

std::uint16_t RecordStudentResult(int activity, int column, std::string_view name,
                                  std::string_view secondkey, std::string_view thirdkey) {
  if (!record_layout::IsValidActivity(activity) || !record_layout::IsValidColumn(column)) {
    return kNoStudentNumber;
  }
  // Creating an empty file and then appending to it gives the same record numbered 1 that a
  // missing file calls for, without ever truncating a file another program just made.
  RegisterFile file;
  if (!file.Open(RegisterPath(), RegisterFile::Access::kReadWriteCreate)) {
    return kNoStudentNumber;
  }
  // Exclusive from the first read to the last write, so that two of our programs recording at
  // once never lose each other's learners or counts.
  if (!file.Take(RegisterFile::Lock::kExclusive)) return kNoStudentNumber;

  std::optional<std::uint16_t> last_number;
  std::vector<std::uint64_t> matches;
  const ScanOutcome scan = ScanRecords(file, [&](std::uint64_t offset, RecordBytes record) {
    last_number = StudentNumberOf(record);
    if (KeysMatch(record, name, secondkey, thirdkey)) matches.push_back(offset);
    return true;
  });
  if (!ReadEveryWholeRecord(scan)) return kNoStudentNumber;
  // Read after the scan, as a program that does not lock may have appended meanwhile.
  const std::int64_t length = file.Length();
  if (length < 0) return kNoStudentNumber;

  // Every change is undone when any write fails, so a failure leaves the file as it was.
  RegisterUpdate update(file, static_cast<std::uint64_t>(length));
  for (const std::uint64_t offset : matches) {
    StudentRecord::Bytes bytes{};
    if (file.ReadAt(offset, bytes) != static_cast<std::int64_t>(bytes.size())) {
      update.Undo();
      return kNoStudentNumber;
    }
    StudentRecord record(bytes);
    record.CountResult(activity, column);
    if (!update.Write(offset, record.bytes())) return kNoStudentNumber;
  }

  std::uint16_t result = last_number.value_or(kNoStudentNumber);
  if (matches.empty()) {
    // The 16-bit number wraps from 65535 to 0.
    const auto number = static_cast<std::uint16_t>(last_number ? *last_number + 1 : 1);
    const StudentRecord fresh =
        StudentRecord::Fresh(number, name, secondkey, thirdkey, activity, column);
    // Right after the last whole record: an incomplete record left there by a failed append
    // holds nothing any program can read, and the new record covers it whole.
    const std::uint64_t append_at = static_cast<std::uint64_t>(length) / kRecordSize * kRecordSize;
    if (!update.Write(append_at, fresh.bytes())) return kNoStudentNumber;
    result = number;
  }
  if (!update.Commit()) return kNoStudentNumber;
  if (!file.Close()) return kNoStudentNumber;
  return result;
}

}  // namespace vonkel::learner
