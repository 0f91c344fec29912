#include "learner/register_index.h"

#include <map>

namespace vonkel::learner {
namespace {
constexpr std::uint64_t kRecordSize = record_layout::kRecordSize;
}  // namespace

RegisterIndex& RegisterIndex::For(const std::string& path) {
  static std::mutex* const guard = new std::mutex;
  // Never destroyed: a registration stuck on a share may still use one as the program ends.
  static auto* const indexes = new std::map<std::string, RegisterIndex>;
  std::lock_guard lock(*guard);
  return (*indexes)[path];
}

void RegisterIndex::Clear() {
  covered_ = 0;
  last_number_.reset();
  last_record_.clear();
  names_.clear();
}

void RegisterIndex::Add(std::uint64_t offset, RecordBytes record) {
  if (record[record_layout::kSecondKeyOffset] == 0 && record[record_layout::kThirdKeyOffset] == 0) {
    names_[std::string(StudentNameOf(record))] = offset;
  }
  last_number_ = StudentNumberOf(record);
  last_record_.assign(record.begin(), record.end());
  covered_ = offset + kRecordSize;
}

ScanOutcome RegisterIndex::CatchUp(RegisterFile& file) {
  if (covered_ > 0) {
    StudentRecord::Bytes last{};
    const bool same =
        file.ReadAt(covered_ - kRecordSize, last) == static_cast<std::int64_t>(last.size()) &&
        std::equal(last.begin(), last.end(), last_record_.begin(), last_record_.end());
    // Another file, or one cut back or rewritten: start again from its first record.
    if (!same) Clear();
  }
  return ScanRecords(
      file,
      [this](std::uint64_t offset, RecordBytes record) {
        Add(offset, record);
        return true;
      },
      covered_);
}

std::optional<std::uint64_t> RegisterIndex::LastOffsetOf(std::string_view name) const {
  // A longer name is stored cut and so matches no record.
  if (name.size() > record_layout::kStudentNameChars) return std::nullopt;
  const auto found = names_.find(std::string(name));
  if (found == names_.end()) return std::nullopt;
  return found->second;
}

}  // namespace vonkel::learner
