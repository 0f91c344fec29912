#pragma once
// One learner's record of the register file, exactly as it lies on disk. The file is shared
// byte for byte with the package's other programs, so the layout below is fixed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vonkel::learner {

// Offsets from the start of a 372-byte record; all integers are little-endian.
//
//   0    2  StudentNumber   uint16
//   2   36  StudentName     length byte (0..35) + 35 characters
//  38   41  SecondKey       length byte (0..40) + 40 characters
//  79    5  ThirdKey        length byte (0..4) + 4 characters
//  84  288  Results         twelve ActivityResult blocks of 24 bytes, activities 1 to 12
//
// ActivityResult, offsets within the block:
//   0    1  LastColumn      uint8
//   1    3  (padding)       not significant
//   4   20  Counts          five int32, columns 1 to 5
namespace record_layout {

inline constexpr std::size_t kRecordSize = 372;

inline constexpr std::size_t kStudentNumberOffset = 0;
inline constexpr std::size_t kStudentNumberWidth = 2;
inline constexpr std::size_t kStudentNameOffset = 2;
inline constexpr std::size_t kStudentNameChars = 35;
inline constexpr std::size_t kSecondKeyOffset = 38;
inline constexpr std::size_t kSecondKeyChars = 40;
inline constexpr std::size_t kThirdKeyOffset = 79;
inline constexpr std::size_t kThirdKeyChars = 4;
inline constexpr std::size_t kResultsOffset = 84;

inline constexpr int kActivityCount = 12;
inline constexpr int kColumnCount = 5;
inline constexpr std::size_t kActivityResultSize = 24;
inline constexpr std::size_t kLastColumnOffset = 0;
inline constexpr std::size_t kPaddingOffset = 1;
inline constexpr std::size_t kPaddingWidth = 3;
inline constexpr std::size_t kCountsOffset = 4;
inline constexpr std::size_t kCounterWidth = 4;

// Activities run from 1 to 12 and columns from 1 to 5; the record has room for no others.
constexpr bool IsValidActivity(int activity) {
  return activity >= 1 && activity <= kActivityCount;
}
constexpr bool IsValidColumn(int column) {
  return column >= 1 && column <= kColumnCount;
}

constexpr std::size_t ActivityOffset(int activity) {
  return kResultsOffset + kActivityResultSize * static_cast<std::size_t>(activity - 1);
}
constexpr std::size_t LastColumnOffset(int activity) {
  return ActivityOffset(activity) + kLastColumnOffset;
}
constexpr std::size_t CounterOffset(int activity, int column) {
  return ActivityOffset(activity) + kCountsOffset +
         kCounterWidth * static_cast<std::size_t>(column - 1);
}

// The fields follow each other without gaps and the result area ends exactly at byte 372.
static_assert(kStudentNumberOffset == 0);
static_assert(kStudentNameOffset == kStudentNumberOffset + kStudentNumberWidth);
static_assert(kSecondKeyOffset == kStudentNameOffset + 1 + kStudentNameChars);
static_assert(kThirdKeyOffset == kSecondKeyOffset + 1 + kSecondKeyChars);
static_assert(kResultsOffset == kThirdKeyOffset + 1 + kThirdKeyChars);
static_assert(kResultsOffset + kActivityResultSize * kActivityCount == kRecordSize);
static_assert(kPaddingOffset == kLastColumnOffset + 1);
static_assert(kCountsOffset == kPaddingOffset + kPaddingWidth);
static_assert(kCountsOffset + kCounterWidth * kColumnCount == kActivityResultSize);
// Block k starts at 60 + 24k and its counter c at 60 + 24k + 4c.
static_assert(ActivityOffset(1) == 84 && ActivityOffset(2) == 108 && ActivityOffset(3) == 132);
static_assert(ActivityOffset(12) == 348);
static_assert(LastColumnOffset(2) == 108);
static_assert(CounterOffset(1, 1) == 88 && CounterOffset(1, 5) == 104);
static_assert(CounterOffset(2, 4) == 60 + 24 * 2 + 4 * 4);
static_assert(CounterOffset(12, 5) == 368);
static_assert(CounterOffset(12, 5) + kCounterWidth == kRecordSize);

}  // namespace record_layout

// A record's bytes where they lie, for reading without a copy.
using RecordBytes = std::span<const std::uint8_t, record_layout::kRecordSize>;

// The StudentNumber and the StudentName of the record (the name as StudentRecord gives it).
std::uint16_t StudentNumberOf(RecordBytes record);
std::string_view StudentNameOf(RecordBytes record);

// True when all three stored keys equal the given keys byte for byte over their whole length;
// the same test as StudentRecord::Matches.
bool KeysMatch(RecordBytes record, std::string_view name, std::string_view secondkey,
               std::string_view thirdkey);

// A record held as its 372 bytes, so that a record read from the file and written back keeps
// every byte this program does not change, including those other programs may have put there.
class StudentRecord {
 public:
  using Bytes = std::array<std::uint8_t, record_layout::kRecordSize>;

  // All bytes zero.
  StudentRecord() = default;
  explicit StudentRecord(RecordBytes bytes);

  // The record of a newly registered learner: keys cut to their fields, zero bytes after the
  // characters and in the padding, LastColumn 1 and zero counters in every block, and then one
  // result counted in `activity`, `column`.
  static StudentRecord Fresh(std::uint16_t number, std::string_view name,
                             std::string_view secondkey, std::string_view thirdkey, int activity,
                             int column);

  std::uint16_t StudentNumber() const;
  void SetStudentNumber(std::uint16_t number);

  // A key as the record holds it: the characters its length byte counts, at most the field's
  // width (a larger length byte, which only a damaged file has, is cut to the width).
  std::string_view StudentName() const;
  std::string_view SecondKey() const;
  std::string_view ThirdKey() const;
  // Stores the key cut to the field's width; the bytes after its characters become zero.
  void SetStudentName(std::string_view name);
  void SetSecondKey(std::string_view key);
  void SetThirdKey(std::string_view key);

  // Activity 1..12, column 1..5; other values throw std::out_of_range.
  std::uint8_t LastColumn(int activity) const;
  void SetLastColumn(int activity, std::uint8_t column);
  std::int32_t Count(int activity, int column) const;
  void SetCount(int activity, int column, std::int32_t count);
  // Sets the activity's LastColumn to `column` and adds 1 to that column's counter (a full
  // counter wraps around as a 32-bit integer does).
  void CountResult(int activity, int column);

  // True when all three stored keys equal the given keys byte for byte over their whole length.
  bool Matches(std::string_view name, std::string_view secondkey, std::string_view thirdkey) const;

  const Bytes& bytes() const { return bytes_; }

  friend bool operator==(const StudentRecord&, const StudentRecord&) = default;

 private:
  std::string_view Key(std::size_t offset, std::size_t chars) const;
  void SetKey(std::size_t offset, std::size_t chars, std::string_view key);

  Bytes bytes_{};
};

static_assert(sizeof(StudentRecord) == record_layout::kRecordSize);

}  // namespace vonkel::learner
