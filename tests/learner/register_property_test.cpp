// Both register operations against arbitrary file contents, checked against a plain
// record-by-record model and against invariants that hold whatever the contents.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "learner/register_test_support.h"
#include "learner/student_database.h"

namespace vonkel::learner {
namespace {

using testing::Bytes;

// Generates register files from 300 seeds, runs three random operations on each, and compares the
// answers and the resulting bytes with a simple in-memory model. For each step the generator picks
// keys, ModelFind() or ModelRecord() predicts the outcome, and the real operation then works on
// the file on disk. The file read back becomes the input of the next step, so appended records can
// be found and counted later. ExpectOnlyWholeRecordChanges() checks separately which bytes may
// differ at all.
constexpr std::size_t kRecord = 372;

// A record matches only if all three keys are equal byte for byte, so "anna" and "Anna" are
// different learners.
struct Keys {
  std::string name, second, third;
};

// An absent file is not the same as an empty one: nullopt means that no register exists.
struct Outcome {
  std::uint16_t result;
  std::optional<Bytes> file;
};

// Low byte first: the bytes 2C 01 are number 300.
std::uint16_t NumberAt(const Bytes& file, std::size_t record) {
  return static_cast<std::uint16_t>(file[record] | (file[record + 1] << 8));
}

bool KeyEquals(const Bytes& file, std::size_t at, std::size_t width, const std::string& key) {
  // A damaged length byte is cut to the field's width: 200 in the 4-byte field reads as 4. A key
  // longer than its field therefore never matches, not even the record made from it.
  const std::size_t length = std::min<std::size_t>(file[at], width);
  return length == key.size() &&
         std::equal(key.begin(), key.end(), file.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                    [](char k, std::uint8_t b) { return static_cast<std::uint8_t>(k) == b; });
}

// Each key is a length byte followed by its field, so the offsets follow from the widths: 2 + 1 +
// 35 = 38 and 38 + 1 + 40 = 79.
bool RecordMatches(const Bytes& file, std::size_t record, const Keys& keys) {
  return KeyEquals(file, record + 2, 35, keys.name) &&
         KeyEquals(file, record + 38, 40, keys.second) &&
         KeyEquals(file, record + 79, 4, keys.third);
}

Outcome ModelFind(const std::optional<Bytes>& file, const Keys& keys) {
  if (!file) return {65535, file};
  std::uint16_t answer = 65535;
  for (std::size_t at = 0; at + kRecord <= file->size(); at += kRecord) {
    // No early exit: when several records match, the last one gives the answer.
    if (RecordMatches(*file, at, keys)) answer = NumberAt(*file, at);
  }
  // An incomplete record at the end hides none of the whole records before it.
  return {answer, file};
}

Outcome ModelRecord(const std::optional<Bytes>& file, int activity, int column, const Keys& keys) {
  // An activity or column out of range changes nothing and creates no file.
  if (activity < 1 || activity > 12 || column < 1 || column > 5) return {65535, file};
  Bytes bytes = file.value_or(Bytes{});
  std::optional<std::uint16_t> last;
  bool matched = false;
  for (std::size_t at = 0; at + kRecord <= bytes.size(); at += kRecord) {
    last = NumberAt(bytes, at);
    if (!RecordMatches(bytes, at, keys)) continue;
    matched = true;
    // Activity 3 starts at 60 + 72 = 132 and its column 2 counter at 140. The largest pair, 12 and
    // 5, ends on byte 371, the last of the record.
    const std::size_t block = at + 60 + 24 * static_cast<std::size_t>(activity);
    const std::size_t counter = block + 4 * static_cast<std::size_t>(column);
    bytes[block] = static_cast<std::uint8_t>(column);
    // Counting is unsigned so that it wraps: 2147483647 becomes the bytes of -2147483648, and -1
    // becomes 0.
    std::uint32_t count = bytes[counter] | (bytes[counter + 1] << 8) | (bytes[counter + 2] << 16) |
                          (static_cast<std::uint32_t>(bytes[counter + 3]) << 24);
    ++count;
    for (int i = 0; i < 4; ++i) bytes[counter + i] = static_cast<std::uint8_t>(count >> (8 * i));
  }
  // The answer is the number in the last whole record, not in the matching one: with records 1, 2
  // and 3, counting for learner 1 returns 3. Every matching record has been counted by then.
  if (matched) return {*last, bytes};
  // The new record goes right after the last whole one, covering an incomplete record.
  bytes.resize(bytes.size() / kRecord * kRecord);
  // Numbering continues from the last record, whatever the others hold, and wraps from 65535 to 0.
  const auto number = static_cast<std::uint16_t>(last ? *last + 1 : 1);
  testing::RecordFields fields =
      testing::Fresh(number, keys.name, activity, column, keys.second, keys.third);
  const Bytes fresh = testing::Encode(fields);
  bytes.insert(bytes.end(), fresh.begin(), fresh.end());
  return {number, bytes};
}

// Generates register files that are mostly plausible, with damage mixed in.
class RegisterGenerator {
 public:
  // The seed fixes the whole sequence, so the seed and step in a failure's trace are enough to
  // repeat it.
  explicit RegisterGenerator(std::uint32_t seed) : random_(seed) {}

  std::string Key(std::size_t width) {
    static const std::vector<std::string> kPool = {"",  "anna", "Anna",    "bob",
                                                   "k", "abcd", "\xEA\x7F"};
    switch (Below(8)) {
      case 0:
        return std::string(width + Below(3), 'x');  // at, or beyond, the field's width
      case 1:
        return std::string(width, 'x');
      default:
        return kPool[Below(kPool.size())];
    }
  }

  Keys SomeKeys() {
    Keys keys{Key(35), "", ""};
    if (Below(3) == 0) keys.second = Key(40);
    if (Below(3) == 0) keys.third = Key(4);
    return keys;
  }

  Bytes Record() {
    if (Below(6) == 0) return RandomBytes(kRecord);  // garbage
    const Keys keys = SomeKeys();
    // Half the numbers come from this list, which holds both ends of the 16-bit range.
    static const std::vector<std::uint16_t> kNumbers = {0, 1, 2, 9, 65534, 65535};
    const std::uint16_t number =
        Below(2) == 0 ? kNumbers[Below(kNumbers.size())] : static_cast<std::uint16_t>(Below(65536));
    testing::RecordFields fields =
        testing::Fresh(number, keys.name, 1 + static_cast<int>(Below(12)),
                       1 + static_cast<int>(Below(5)), keys.second, keys.third);
    // Puts one counter where the next count crosses the signed limit or wraps to zero.
    fields.counts[1 + Below(12)][1 + Below(5)] = Below(2) == 0 ? 2147483647 : -1;
    Bytes bytes = testing::Encode(fields);
    if (Below(5) == 0) bytes[2 + Below(3) * 36] = static_cast<std::uint8_t>(Below(256));
    if (Below(5) == 0) bytes[Below(kRecord)] = static_cast<std::uint8_t>(Below(256));
    return bytes;
  }

  std::optional<Bytes> File() {
    if (Below(10) == 0) return std::nullopt;
    // One file in ten is long, with 250 to 269 records; the others have 0 to 6, so an existing but
    // empty file occurs too.
    const std::size_t records = Below(10) == 0 ? 250 + Below(20) : Below(7);
    Bytes file;
    for (std::size_t i = 0; i < records; ++i) {
      const Bytes record = Record();
      file.insert(file.end(), record.begin(), record.end());
    }
    if (Below(4) == 0) {
      // 1 to 371 bytes, so the tail never makes a whole record.
      const Bytes tail = RandomBytes(1 + Below(kRecord - 1));
      file.insert(file.end(), tail.begin(), tail.end());
    }
    return file;
  }

  // Keys to look for: usually those of a record in the file, so that matches happen.
  Keys Probe(const std::optional<Bytes>& file) {
    if (file && file->size() >= kRecord && Below(3) != 0) {
      const std::size_t at = Below(file->size() / kRecord) * kRecord;
      auto key = [&](std::size_t offset, std::size_t width) {
        // The length is cut as in KeyEquals(), so the keys taken from a record, even a garbage
        // one, match that record.
        const std::size_t length = std::min<std::size_t>((*file)[at + offset], width);
        return std::string(file->begin() + static_cast<std::ptrdiff_t>(at + offset + 1),
                           file->begin() + static_cast<std::ptrdiff_t>(at + offset + 1 + length));
      };
      return {key(2, 35), key(38, 40), key(79, 4)};
    }
    return SomeKeys();
  }

  int Activity() {
    // One time in eight the value comes from -1 to 14, which takes in both sides of the valid
    // range.
    return Below(8) == 0 ? static_cast<int>(Below(16)) - 1 : 1 + static_cast<int>(Below(12));
  }
  int Column() {
    return Below(8) == 0 ? static_cast<int>(Below(9)) - 1 : 1 + static_cast<int>(Below(5));
  }
  bool Coin() { return Below(2) == 0; }

 private:
  // Gives 0 to bound - 1. The bound must be at least 1, as 0 would wrap to the largest value.
  std::size_t Below(std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
  }
  Bytes RandomBytes(std::size_t count) {
    Bytes bytes(count);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(Below(256));
    return bytes;
  }

  std::mt19937 random_;
};

// Whatever the contents: an update touches only the counted LastColumn and counter of whole
// records, and at most one record is appended, right after the last whole one (covering an
// incomplete record there).
void ExpectOnlyWholeRecordChanges(const std::optional<Bytes>& before, const Bytes& after,
                                  int activity, int column) {
  const Bytes old = before.value_or(Bytes{});
  const std::size_t whole = old.size() / kRecord * kRecord;
  // The incomplete tail is shorter than a record, so an append always lengthens the file: 754
  // bytes, two records and 10 bytes, become 744 + 372 = 1116.
  const bool appended = after.size() != old.size();
  if (appended) {
    EXPECT_EQ(after.size(), whole + kRecord);
  }
  const std::size_t block = 60 + 24 * static_cast<std::size_t>(activity);
  const std::size_t counter = block + 4 * static_cast<std::size_t>(column);
  for (std::size_t i = 0; i < old.size(); ++i) {
    if (old[i] == after[i]) continue;
    const std::size_t in_record = i % kRecord;
    EXPECT_TRUE(i < whole ? in_record == block || (in_record >= counter && in_record < counter + 4)
                          : appended)
        << "byte " << i << " changed";
  }
}

TEST(RegisterProperty, OperationsMatchTheModelOnArbitraryFiles) {
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testing::TempFolder profile;
    testing::InstallProfile(profile.path());
    const auto path = profile.path() / "documents" / "gr01_students.dat";

    RegisterGenerator generate(seed);
    std::optional<Bytes> file = generate.File();
    // Without a file even the documents folder is missing, and the model still expects a valid
    // record operation to create the register.
    if (file) {
      std::filesystem::create_directories(path.parent_path());
      testing::WriteFileBytes(path, *file);
    }
    // A few operations in a row on the same file.
    for (int step = 0; step < 3; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      const Keys keys = generate.Probe(file);
      Outcome expected;
      std::uint16_t answer;
      int activity = 0;
      int column = 0;
      const bool find = generate.Coin();
      if (find) {
        expected = ModelFind(file, keys);
        answer = FindStudent(keys.name, keys.second, keys.third);
      } else {
        activity = generate.Activity();
        column = generate.Column();
        expected = ModelRecord(file, activity, column, keys);
        answer = RecordStudentResult(activity, column, keys.name, keys.second, keys.third);
      }
      const std::optional<Bytes> now = testing::ReadFileBytes(path);
      EXPECT_EQ(answer, expected.result);
      // Stops here on a difference, since later steps would build on a wrong file. It also ensures
      // that the file exists and has not shrunk before the byte check below.
      ASSERT_EQ(now, expected.file);
      if (find || !record_layout::IsValidActivity(activity) ||
          !record_layout::IsValidColumn(column)) {
        EXPECT_EQ(now, file) << "changed without counting a result";
      } else {
        ExpectOnlyWholeRecordChanges(file, now.value(), activity, column);
      }
      file = now;
    }
  }
  // The installed system still names the last temporary folder, which is already removed.
  platform::InstallSystemInfo(nullptr);
}

}  // namespace
}  // namespace vonkel::learner
