// The index's private copy: a small binary file read whole at the first registration of a
// process. Layout, integers little-endian: "VKIX", version (u32), the register's path (u32
// length, bytes), the bytes covered (u64), the last number (u8 present, u16), the last record
// covered (u16 length, bytes), the names (u32 count; each u8 length, bytes, u64 offset), and
// an FNV-1a sum (u64) of everything before it.

#include <string>
#include <vector>

#include "learner/register_file.h"
#include "learner/register_index.h"
#include "platform/machine_identity.h"
#include "platform/shared_folder.h"

namespace vonkel::learner {
namespace {
constexpr std::uint32_t kVersion = 1;
constexpr char kMagic[4] = {'V', 'K', 'I', 'X'};
// Far beyond the copy of the largest register (65,536 names of at most 35 bytes).
constexpr std::int64_t kLargestCopy = 16 * 1024 * 1024;
constexpr std::uint64_t kRecordSize = record_layout::kRecordSize;

std::uint64_t Sum(const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t hash = 14695981039346656037ull;
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

class Writer {
 public:
  void Number(std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  void Bytes(const void* data, std::size_t size) {
    const auto* begin = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), begin, begin + size);
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads from the copy; every read past its end fails and leaves ok() false.
class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& bytes, std::size_t end)
      : bytes_(bytes), end_(end) {}
  std::uint64_t Number(int width) {
    std::uint64_t value = 0;
    if (!Have(static_cast<std::size_t>(width))) return 0;
    for (int i = 0; i < width; ++i) value |= std::uint64_t{bytes_[at_ + i]} << (8 * i);
    at_ += static_cast<std::size_t>(width);
    return value;
  }
  std::string Text(std::size_t size) {
    if (!Have(size)) return {};
    std::string text(reinterpret_cast<const char*>(bytes_.data() + at_), size);
    at_ += size;
    return text;
  }
  bool ok() const { return ok_; }
  bool at_end() const { return at_ == end_; }

 private:
  bool Have(std::size_t size) {
    if (!ok_ || end_ - at_ < size) ok_ = false;
    return ok_;
  }
  const std::vector<std::uint8_t>& bytes_;
  std::size_t end_;
  std::size_t at_ = 0;
  bool ok_ = true;
};
}  // namespace

void RegisterIndex::Load(const std::string& file) {
  Clear();
  // Not through a link, only an ordinary file of the user's with one link (RegisterFile
  // refuses the rest).
  RegisterFile copy;
  if (!copy.Open(file, RegisterFile::Access::kReadPrivate)) return;
  const std::int64_t length = copy.Length();
  if (length < 8 || length > kLargestCopy) return;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  if (copy.ReadAt(0, bytes) != length) return;
  copy.Close();
  const std::size_t body = bytes.size() - 8;
  Reader reader(bytes, bytes.size());
  if (reader.Text(4) != std::string(kMagic, 4) || reader.Number(4) != kVersion) return;
  if (reader.Text(reader.Number(4)) != path_) return;
  const std::uint64_t covered = reader.Number(8);
  const bool has_number = reader.Number(1) != 0;
  const auto number = static_cast<std::uint16_t>(reader.Number(2));
  const std::string last = reader.Text(reader.Number(2));
  const std::uint64_t count = reader.Number(4);
  if (!reader.ok() || covered % kRecordSize != 0 || (covered == 0) != last.empty() ||
      (!last.empty() && last.size() != kRecordSize) || count > covered / kRecordSize) {
    return;
  }
  std::unordered_map<std::string, std::uint64_t> names;
  names.reserve(count);
  for (std::uint64_t i = 0; i < count && reader.ok(); ++i) {
    std::string name = reader.Text(reader.Number(1));
    const std::uint64_t offset = reader.Number(8);
    if (name.size() > record_layout::kStudentNameChars || offset % kRecordSize != 0 ||
        offset >= covered) {
      return;
    }
    names[std::move(name)] = offset;
  }
  const std::uint64_t sum = Sum(bytes.data(), body);
  if (!reader.ok() || reader.Number(8) != sum || !reader.at_end()) return;
  covered_ = covered;
  if (has_number) last_number_ = number;
  last_record_.assign(last.begin(), last.end());
  names_ = std::move(names);
}

void RegisterIndex::Save(const std::string& file) const {
  Writer writer;
  writer.Bytes(kMagic, sizeof kMagic);
  writer.Number(kVersion, 4);
  writer.Number(path_.size(), 4);
  writer.Bytes(path_.data(), path_.size());
  writer.Number(covered_, 8);
  writer.Number(last_number_ ? 1 : 0, 1);
  writer.Number(last_number_.value_or(0), 2);
  writer.Number(last_record_.size(), 2);
  writer.Bytes(last_record_.data(), last_record_.size());
  writer.Number(names_.size(), 4);
  for (const auto& [name, offset] : names_) {
    writer.Number(name.size(), 1);
    writer.Bytes(name.data(), name.size());
    writer.Number(offset, 8);
  }
  std::vector<std::uint8_t>& bytes = writer.bytes();
  writer.Number(Sum(bytes.data(), bytes.size()), 8);
  // Written whole under a name of this process, then put in place: a crash leaves the old
  // copy or the new one, never half of one.
  const std::string fresh = file + ".new-" + std::to_string(platform::ThisProcessId());
  platform::RemoveEntry(fresh);
  RegisterFile out;
  if (!out.Open(fresh, RegisterFile::Access::kCreatePrivate)) return;
  const bool written = out.WriteAt(0, bytes);
  if (!out.Close() || !written || platform::RenameEntry(fresh, file) != 0) {
    platform::RemoveEntry(fresh);
  }
}

}  // namespace vonkel::learner
