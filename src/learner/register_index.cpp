#include "learner/register_index.h"

#include <atomic>
#include <map>

namespace vonkel::learner {
namespace {
constexpr std::uint64_t kRecordSize = record_layout::kRecordSize;
// Reading this many records again costs more than writing the copy (tens of kilobytes on a
// share against a small local file), so a catch-up this long is kept.
constexpr std::uint64_t kRecordsWorthSaving = 256;

std::mutex& Guard() {
  static std::mutex* const guard = new std::mutex;
  return *guard;
}
// Never destroyed: a registration stuck on a share may still use one as the program ends.
std::map<std::string, RegisterIndex>& Indexes() {
  static auto* const indexes = new std::map<std::string, RegisterIndex>;
  return *indexes;
}
std::string& CopyFolder() {
  static auto* const folder = new std::string;
  return *folder;
}

// FNV-1a: names the copy after the register's path, the same in every run.
std::uint64_t PathHash(const std::string& path) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : path) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}
}  // namespace

RegisterIndex& RegisterIndex::For(const std::string& path) {
  std::lock_guard lock(Guard());
  RegisterIndex& index = Indexes()[path];
  index.path_ = path;
  return index;
}

void RegisterIndex::KeepFilesIn(std::string folder) {
  std::lock_guard lock(Guard());
  CopyFolder() = std::move(folder);
}

std::string RegisterIndex::FileFor(const std::string& path) {
  std::string folder;
  {
    std::lock_guard lock(Guard());
    folder = CopyFolder();
  }
  if (folder.empty()) return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string name = "register-index-";
  const std::uint64_t hash = PathHash(path);
  for (int shift = 60; shift >= 0; shift -= 4) name += kDigits[(hash >> shift) & 0xf];
  const char last = folder.back();
  if (last != '/' && last != '\\') folder += '/';
  return folder + name;
}

void RegisterIndex::ForgetAll() {
  std::lock_guard lock(Guard());
  for (auto& [path, index] : Indexes()) {
    std::lock_guard use(index.mutex_);
    index.Clear();
    index.copy_tried_ = false;
  }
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
  const std::string copy = FileFor(path_);
  if (!copy_tried_) {
    copy_tried_ = true;
    if (!copy.empty()) Load(copy);
  }
  if (covered_ > 0) {
    StudentRecord::Bytes last{};
    const bool same =
        file.ReadAt(covered_ - kRecordSize, last) == static_cast<std::int64_t>(last.size()) &&
        std::equal(last.begin(), last.end(), last_record_.begin(), last_record_.end());
    // Another file, or one cut back or rewritten: start again from its first record.
    if (!same) Clear();
  }
  const std::uint64_t from = covered_;
  const ScanOutcome scan = ScanRecords(
      file,
      [this](std::uint64_t offset, RecordBytes record) {
        Add(offset, record);
        return true;
      },
      covered_);
  const std::uint64_t records_read = (covered_ - from) / kRecordSize;
  // The first full reading of the register is always kept; a short catch-up is cheaper to
  // repeat next time than to save.
  if (!copy.empty() && ReadEveryWholeRecord(scan) && records_read > 0 &&
      (from == 0 || records_read >= kRecordsWorthSaving)) {
    Save(copy);
  }
  return scan;
}

std::optional<std::uint64_t> RegisterIndex::LastOffsetOf(std::string_view name) const {
  // A longer name is stored cut and so matches no record.
  if (name.size() > record_layout::kStudentNameChars) return std::nullopt;
  const auto found = names_.find(std::string(name));
  if (found == names_.end()) return std::nullopt;
  return found->second;
}

}  // namespace vonkel::learner
