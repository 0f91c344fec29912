/*
 * Turns one learner's 372 raw bytes into typed fields and back, with the bytes themselves as the
 * only state. The free functions read a record in place, which suits a scan over many records,
 * while StudentRecord holds its own copy for changing and writing back. Both go through the same
 * helpers in the unnamed namespace, so a key or number reads alike either way. Integers are put
 * together and taken apart byte by byte, so the stored order doesn't depend on the machine.
 * Activity and column numbers are checked before an offset is computed from them.
 */
#include "learner/student_record.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace vonkel::learner {
namespace layout = record_layout;

namespace {

// Without this check a wrong number would still land inside the record: activity 0 gives offset 84
// - 24 = 60, in the middle of SecondKey.
void CheckActivity(int activity) {
  if (!layout::IsValidActivity(activity)) {
    throw std::out_of_range("activity " + std::to_string(activity) + " is not 1 to 12");
  }
}

// Column 6 of activity 1 would give offset 108, which is the LastColumn byte of activity 2.
void CheckColumn(int column) {
  if (!layout::IsValidColumn(column)) {
    throw std::out_of_range("column " + std::to_string(column) + " is not 1 to 5");
  }
}

// A key as stored: the characters its length byte counts, at most the field's width (a larger
// length byte, which only a damaged file has, is cut to the width).
std::string_view KeyAt(const std::uint8_t* record, std::size_t offset, std::size_t chars) {
  const std::size_t length = std::min<std::size_t>(record[offset], chars);
  // Skips the length byte. The view points into the record, so it is valid only as long as those
  // bytes are.
  return {reinterpret_cast<const char*>(record + offset + 1), length};
}

// Lengths count as well as characters, and the given keys are not cut here: a 36-character name
// equals no stored one.
bool KeysMatchAt(const std::uint8_t* record, std::string_view name, std::string_view secondkey,
                 std::string_view thirdkey) {
  return KeyAt(record, layout::kStudentNameOffset, layout::kStudentNameChars) == name &&
         KeyAt(record, layout::kSecondKeyOffset, layout::kSecondKeyChars) == secondkey &&
         KeyAt(record, layout::kThirdKeyOffset, layout::kThirdKeyChars) == thirdkey;
}

std::uint16_t NumberAt(const std::uint8_t* record) {
  const std::size_t at = layout::kStudentNumberOffset;
  // Low byte first: 0x2C followed by 0x01 gives 0x012C, or 300.
  return static_cast<std::uint16_t>(record[at] | (record[at + 1] << 8));
}

}  // namespace

std::uint16_t StudentNumberOf(RecordBytes record) {
  return NumberAt(record.data());
}

std::string_view StudentNameOf(RecordBytes record) {
  return KeyAt(record.data(), layout::kStudentNameOffset, layout::kStudentNameChars);
}

bool KeysMatch(RecordBytes record, std::string_view name, std::string_view secondkey,
               std::string_view thirdkey) {
  return KeysMatchAt(record.data(), name, secondkey, thirdkey);
}

StudentRecord::StudentRecord(RecordBytes bytes) {
  std::copy(bytes.begin(), bytes.end(), bytes_.begin());
}

StudentRecord StudentRecord::Fresh(std::uint16_t number, std::string_view name,
                                   std::string_view secondkey, std::string_view thirdkey,
                                   int activity, int column) {
  CheckActivity(activity);
  CheckColumn(column);
  // Starts all zero, so the padding and the untouched counters need no further step.
  StudentRecord record;
  record.SetStudentNumber(number);
  record.SetStudentName(name);
  record.SetSecondKey(secondkey);
  record.SetThirdKey(thirdkey);
  for (int block = 1; block <= layout::kActivityCount; ++block) record.SetLastColumn(block, 1);
  // Has to follow the loop, which would set this block's LastColumn back to 1. For activity 3,
  // column 4, byte 132 becomes 4 and the counter at 148 becomes 1.
  record.CountResult(activity, column);
  return record;
}

std::uint16_t StudentRecord::StudentNumber() const {
  return NumberAt(bytes_.data());
}

void StudentRecord::SetStudentNumber(std::uint16_t number) {
  const std::size_t at = layout::kStudentNumberOffset;
  bytes_[at] = static_cast<std::uint8_t>(number & 0xFF);
  bytes_[at + 1] = static_cast<std::uint8_t>(number >> 8);
}

std::string_view StudentRecord::StudentName() const {
  return Key(layout::kStudentNameOffset, layout::kStudentNameChars);
}
std::string_view StudentRecord::SecondKey() const {
  return Key(layout::kSecondKeyOffset, layout::kSecondKeyChars);
}
std::string_view StudentRecord::ThirdKey() const {
  return Key(layout::kThirdKeyOffset, layout::kThirdKeyChars);
}

void StudentRecord::SetStudentName(std::string_view name) {
  SetKey(layout::kStudentNameOffset, layout::kStudentNameChars, name);
}
void StudentRecord::SetSecondKey(std::string_view key) {
  SetKey(layout::kSecondKeyOffset, layout::kSecondKeyChars, key);
}
void StudentRecord::SetThirdKey(std::string_view key) {
  SetKey(layout::kThirdKeyOffset, layout::kThirdKeyChars, key);
}

std::uint8_t StudentRecord::LastColumn(int activity) const {
  CheckActivity(activity);
  return bytes_[layout::LastColumnOffset(activity)];
}

void StudentRecord::SetLastColumn(int activity, std::uint8_t column) {
  CheckActivity(activity);
  bytes_[layout::LastColumnOffset(activity)] = column;
}

std::int32_t StudentRecord::Count(int activity, int column) const {
  CheckActivity(activity);
  CheckColumn(column);
  const std::size_t at = layout::CounterOffset(activity, column);
  // Each byte is widened to unsigned before shifting, so a top byte of 0x80 or more never shifts
  // into the sign bit of an int.
  const std::uint32_t value = static_cast<std::uint32_t>(bytes_[at]) |
                              (static_cast<std::uint32_t>(bytes_[at + 1]) << 8) |
                              (static_cast<std::uint32_t>(bytes_[at + 2]) << 16) |
                              (static_cast<std::uint32_t>(bytes_[at + 3]) << 24);
  return static_cast<std::int32_t>(value);
}

void StudentRecord::SetCount(int activity, int column, std::int32_t count) {
  CheckActivity(activity);
  CheckColumn(column);
  const std::size_t at = layout::CounterOffset(activity, column);
  const auto value = static_cast<std::uint32_t>(count);
  for (std::size_t i = 0; i < layout::kCounterWidth; ++i) {
    // Lowest byte first: 258 is stored as 2, 1, 0, 0.
    bytes_[at + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
  }
}

void StudentRecord::CountResult(int activity, int column) {
  SetLastColumn(activity, static_cast<std::uint8_t>(column));
  // Unsigned arithmetic, so a full counter wraps instead of overflowing.
  const auto next = static_cast<std::uint32_t>(Count(activity, column)) + 1u;
  // A counter at 2147483647 goes on to -2147483648.
  SetCount(activity, column, static_cast<std::int32_t>(next));
}

bool StudentRecord::Matches(std::string_view name, std::string_view secondkey,
                            std::string_view thirdkey) const {
  return KeysMatchAt(bytes_.data(), name, secondkey, thirdkey);
}

std::string_view StudentRecord::Key(std::size_t offset, std::size_t chars) const {
  return KeyAt(bytes_.data(), offset, chars);
}

void StudentRecord::SetKey(std::size_t offset, std::size_t chars, std::string_view key) {
  const std::size_t length = std::min(key.size(), chars);
  bytes_[offset] = static_cast<std::uint8_t>(length);
  std::uint8_t* characters = bytes_.data() + offset + 1;
  std::copy_n(reinterpret_cast<const std::uint8_t*>(key.data()), length, characters);
  // Clears what a longer earlier key left behind: after "Johanna" is replaced by "Jo", the other
  // 33 bytes of the name field are zero.
  std::fill(characters + length, characters + chars, std::uint8_t{0});
}

}  // namespace vonkel::learner
