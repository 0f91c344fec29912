#pragma once
// The learner register: a file of 372-byte records in the shared
// documents folder, one per learner on the machine. Nothing is kept in memory between calls:
// each operation finds the file anew, opens it, locks it (shared for a lookup, exclusive for a
// recording, so our programs never lose each other's writes), scans it and closes it.

#include <cstdint>
#include <string>
#include <string_view>

#include "learner/student_record.h"

namespace vonkel::learner {

// "Not found" for a lookup, "failed" for either operation; also a valid learner number, which a
// lookup cannot tell apart.
inline constexpr std::uint16_t kNoStudentNumber = 65535;

inline constexpr std::string_view kRegisterFileName = "gr01_students.dat";

// The register file in the documents folder, matched without regard to letter case.
std::string RegisterPath();

// What an operation on a register came to, for callers that report problems.
struct RegisterAnswer {
  std::uint16_t number = kNoStudentNumber;
  bool ok = false;      // the register was read (and for a change written and read back) whole
  int error = 0;        // the system's error number when not ok, 0 for a damaged register
  std::string problem;  // the step that failed, for the administrator
};

// The operations below on the register at `path`. A change is made only while holding the lock
// file beside the register (see register_lock.h) and the byte-range lock our programs have
// always taken; an appended record is flushed and read back before it counts as written.
RegisterAnswer LookUpStudent(const std::string& path, std::string_view name,
                             std::string_view secondkey, std::string_view thirdkey);
RegisterAnswer RecordResultAt(const std::string& path, int activity, int column,
                              std::string_view name, std::string_view secondkey,
                              std::string_view thirdkey);
// What the name screen does for a name: the learner's number when registered, otherwise a fresh
// record (a result in activity 1, column 1) appended in the same locked step, so that two
// computers registering one new name at once make one record.
RegisterAnswer RegisterLearnerAt(const std::string& path, std::string_view name);

// Bytes this process has read from registers so far (not the index's own file): for measuring.
std::uint64_t BytesReadFromRegisters();

// The StudentNumber of the last record whose three keys equal the given ones, or
// kNoStudentNumber when none does, when there is no file or on any file error. An incomplete
// record at the end of the file (a failed append of an older program) is passed over. Opens
// the file for reading and writing, so a read-only register also gives kNoStudentNumber.
// Never creates the file.
std::uint16_t FindStudent(std::string_view name, std::string_view secondkey,
                          std::string_view thirdkey);

// Counts one result in `activity` (1..12), `column` (1..5) in every record matching the three
// keys; when none matches, appends a fresh record numbered one more than the file's last
// record (1 for an empty or new file; 65535 wraps to 0), right after the last whole record, so
// that it covers an incomplete one. Returns the number of the file's last record afterwards, or
// kNoStudentNumber on any file error; a failed write (a full disk) leaves the file exactly as it
// was. A file this call creates is readable and writable by every account. An activity or
// column out of range gives kNoStudentNumber without touching or creating the file.
std::uint16_t RecordStudentResult(int activity, int column, std::string_view name,
                                  std::string_view secondkey, std::string_view thirdkey);

}  // namespace vonkel::learner
