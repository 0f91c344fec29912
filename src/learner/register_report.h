#pragma once
// Printing the learner register for administrators and teachers: a readable table or CSV,
// one record at a time, so that a register of any size is shown in bounded memory.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "learner/register_scan.h"
#include "learner/student_record.h"

namespace vonkel::learner {

// A record with its place in the file, counted from 1.
struct RegisterEntry {
  std::uint64_t position = 0;
  StudentRecord record;
};

// The width a counter column needs for this record: the heading "Col n" or its widest counter.
int CounterWidth(const StudentRecord& record);

// A heading line (position, byte offset, number and keys), then one line per activity with
// its last column and five counters in columns of `width`. Records are separated by a blank
// line, so `first` leaves it out before the first.
void WriteTableEntry(std::ostream& out, const RegisterEntry& entry, int width, bool first);

// A header naming every column in words, then one line per record: its place in the file,
// number, three keys and per activity the last column counted and the five counters. Fields
// are separated by `separator`: ',' or ';' (what a spreadsheet set to a decimal comma wants).
void WriteCsvHeader(std::ostream& out, char separator = ',');
void WriteCsvRow(std::ostream& out, const RegisterEntry& entry, char separator = ',');

// The UTF-8 byte order mark, which spreadsheets need to read a CSV file as UTF-8.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// A CSV field, quoted (with inner quotes doubled) when it holds the separator, a quote or a
// line break.
std::string CsvField(std::string_view text, char separator = ',');

// A CSV field for text someone typed: one that a spreadsheet would take for a formula (it
// starts with =, +, -, @, a tab or a carriage return) gets a single quote in front.
std::string CsvTextField(std::string_view text, char separator = ',');

// A key between double quotes, readable, with inner quotes escaped.
std::string QuotedKey(std::string_view ansi);

// True when a key's length byte is larger than its field, which only a damaged file has.
bool HasOverlongKey(RecordBytes record);

// One line per key whose length byte is larger than its field, saying where and what is shown.
std::vector<std::string> OverlongKeys(const RegisterEntry& entry);

// Why the register could not be opened, naming the file.
std::string OpenProblem(const std::string& path, int error);

// Why the register was not read whole, naming the file and the byte offset; empty when every
// byte was read as whole records.
std::string ScanProblem(const std::string& path, const ScanOutcome& scan, std::int64_t length,
                        int error);

}  // namespace vonkel::learner
