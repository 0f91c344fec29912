#include "learner/student_database.h"

#include <optional>

#include "app/file_names.h"
#include "app/folders.h"
#include "learner/register_file.h"
#include "learner/register_scan.h"

namespace vonkel::learner {
namespace {
constexpr std::uint64_t kRecordSize = record_layout::kRecordSize;
}  // namespace

std::string RegisterPath() {
  return app::ResolveCase(app::GetDocumentsFolder() + std::string(kRegisterFileName));
}

std::uint16_t FindStudent(std::string_view name, std::string_view secondkey,
                          std::string_view thirdkey) {
  RegisterFile file;
  if (!file.Open(RegisterPath(), RegisterFile::Access::kReadWrite)) return kNoStudentNumber;

  std::uint16_t answer = kNoStudentNumber;
  const ScanOutcome scan = ScanRecords(file, [&](std::uint64_t, StudentRecord& record) {
    // A later match overrides an earlier one.
    if (record.Matches(name, secondkey, thirdkey)) answer = record.StudentNumber();
    return true;
  });
  const bool closed = file.Close();
  if (scan.end != ScanEnd::kComplete || !closed) return kNoStudentNumber;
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

  std::optional<std::uint16_t> last_number;
  bool matched = false;
  const ScanOutcome scan = ScanRecords(file, [&](std::uint64_t offset, StudentRecord& record) {
    last_number = record.StudentNumber();
    if (!record.Matches(name, secondkey, thirdkey)) return true;
    record.CountResult(activity, column);
    matched = true;
    return file.WriteAt(offset, record.bytes());
  });
  // Updates already written stay in the file; nothing is appended after a failure.
  if (scan.end != ScanEnd::kComplete) {
    file.Close();
    return kNoStudentNumber;
  }

  std::uint16_t result = last_number.value_or(kNoStudentNumber);
  if (!matched) {
    const std::int64_t length = file.Length();
    if (length < 0) {
      file.Close();
      return kNoStudentNumber;
    }
    // The 16-bit number wraps from 65535 to 0.
    const auto number = static_cast<std::uint16_t>(last_number ? *last_number + 1 : 1);
    const StudentRecord fresh =
        StudentRecord::Fresh(number, name, secondkey, thirdkey, activity, column);
    const std::uint64_t append_at = static_cast<std::uint64_t>(length) / kRecordSize * kRecordSize;
    if (!file.WriteAt(append_at, fresh.bytes())) {
      file.Close();
      return kNoStudentNumber;
    }
    result = number;
  }
  if (!file.Close()) return kNoStudentNumber;
  return result;
}

}  // namespace vonkel::learner
