#pragma once
// Walking through the register file record by record, from the start, in file order.

#include <cstdint>
#include <functional>

#include "learner/register_file.h"
#include "learner/student_record.h"

namespace vonkel::learner {

enum class ScanEnd {
  kComplete,          // every byte of the file was a whole record
  kIncompleteRecord,  // the file ends with fewer than 372 bytes after the last whole record
  kReadError,         // reading failed
  kStopped,           // the visitor asked to stop
};

struct ScanOutcome {
  ScanEnd end = ScanEnd::kComplete;
  // The file length when complete; otherwise where the incomplete record starts, where the
  // failed read began, or the offset of the record whose visit stopped the scan.
  std::uint64_t offset = 0;
  // Whole records visited (including the one that stopped the scan).
  std::uint64_t records = 0;
  // Bytes found in the file, read up to its end: on a network mount the length the system
  // reports can lag behind what another computer appended, the data read cannot.
  std::uint64_t length = 0;
};

// Called with each whole record, where it lies in the read buffer (valid only during the call),
// and its byte offset in the file; returns false to stop.
using RecordVisitor = std::function<bool(std::uint64_t offset, RecordBytes record)>;

// Reads the open file in large blocks but hands the records to `visit` one at a time, in file
// order. An incomplete record at the end is reported only after every whole record was visited.
// With `start` (a record boundary), the records from there on only.
ScanOutcome ScanRecords(RegisterFile& file, const RecordVisitor& visit, std::uint64_t start = 0);

// True when the scan read every whole record: an incomplete record at the end (left by a
// program that failed while appending) hides none of the records before it.
inline bool ReadEveryWholeRecord(const ScanOutcome& outcome) {
  return outcome.end == ScanEnd::kComplete || outcome.end == ScanEnd::kIncompleteRecord;
}

}  // namespace vonkel::learner
