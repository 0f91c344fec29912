#pragma once
// Printing the learner register for administrators: a readable table or CSV.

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

// Every record, in file order.
std::vector<RegisterEntry> AllEntries(const std::vector<StudentRecord>& records);

// The records the menu's lookup of `name` matches: that name, empty second and third keys.
// The last of them carries the number the lookup answers.
std::vector<RegisterEntry> EntriesNamed(const std::vector<StudentRecord>& records,
                                        std::string_view name);

// Per record a heading line (position, byte offset, number and keys), then one line per
// activity with its last column and five counters. Records are separated by a blank line.
void WriteTable(std::ostream& out, const std::vector<RegisterEntry>& entries);

// A header line, then one line per record: record, number, name, second_key, third_key and for
// each activity k: a<k>_last, a<k>_c1 ... a<k>_c5.
void WriteCsv(std::ostream& out, const std::vector<RegisterEntry>& entries);

// A CSV field, quoted (with inner quotes doubled) when it holds a comma, quote or line break.
std::string CsvField(std::string_view text);

// A key between double quotes, readable, with inner quotes escaped.
std::string QuotedKey(std::string_view ansi);

// Why the register could not be read whole, naming the file and the byte offset; empty when
// every byte was read as whole records.
std::string ReadProblem(const RegisterReadout& readout);

}  // namespace vonkel::learner
