#pragma once
// What this process knows of a register between registrations, so that one reads only what was
// appended since the last (and the one record it finds) instead of the whole file, which on a
// school's file server is tens of megabytes read over the network at every visit. The index is
// checked against the file before it is used: the last record it covers must still be there as
// it was, and a record it points to must still carry the name; otherwise it is built anew.
// Records the package's other programs rewrite in place keep their names, so rewriting does not
// make the index wrong. A copy kept in a private file lets a new process (each visit is one)
// start from it instead of reading the whole register again; it passes the same checks, and a
// copy that is damaged, of another version or of another file is ignored and made anew.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "learner/register_file.h"
#include "learner/register_scan.h"
#include "learner/student_record.h"

namespace vonkel::learner {

class RegisterIndex {
 public:
  // The index of the register at `path` in this process; hold its mutex while using it.
  static RegisterIndex& For(const std::string& path);
  std::mutex& mutex() { return mutex_; }

  // Keeps the indexes' copies in `folder`, which only the user may enter; empty: in memory only.
  static void KeepFilesIn(std::string folder);
  // The file of the copy for the register at `path`, empty when copies are not kept.
  static std::string FileFor(const std::string& path);
  // Drops what every index of this process holds, as a new process starts: for tests.
  static void ForgetAll();

  // Brings the index up to the open file: drops it when it no longer describes the file, then
  // reads the records after the part it covers. The outcome of that reading, as ScanRecords's.
  ScanOutcome CatchUp(RegisterFile& file);

  // The offset of the last record with the name and empty second and third keys, if known.
  std::optional<std::uint64_t> LastOffsetOf(std::string_view name) const;
  std::optional<std::uint16_t> last_number() const { return last_number_; }
  // Where the next record goes: after the last whole record.
  std::uint64_t end() const { return covered_; }

  void Add(std::uint64_t offset, RecordBytes record);
  void Clear();

 private:
  // Reading and writing the copy, in register_index_file.cpp. Load leaves the index empty
  // unless the copy at `file` is whole and describes the register at `path_`.
  void Load(const std::string& file);
  void Save(const std::string& file) const;

  std::mutex mutex_;
  std::string path_;
  bool copy_tried_ = false;
  std::uint64_t covered_ = 0;
  std::optional<std::uint16_t> last_number_;
  std::vector<std::uint8_t> last_record_;
  std::unordered_map<std::string, std::uint64_t> names_;
};

}  // namespace vonkel::learner
