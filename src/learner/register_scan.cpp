#include "learner/register_scan.h"

#include <algorithm>
#include <span>

namespace vonkel::learner {
namespace {
constexpr std::size_t kRecordSize = record_layout::kRecordSize;
// Large registers are read a block at a time rather than with one call per record.
constexpr std::size_t kRecordsPerRead = 256;
}  // namespace

ScanOutcome ScanRecords(RegisterFile& file, const RecordVisitor& visit) {
  // Small registers get a small buffer; the loop copes with any size of at least a record.
  const std::int64_t length = file.Length();
  const std::size_t records_per_read =
      length < 0 ? kRecordsPerRead
                 : std::min(kRecordsPerRead, static_cast<std::size_t>(length) / kRecordSize + 1);
  std::vector<std::uint8_t> buffer(records_per_read * kRecordSize);
  std::uint64_t buffer_offset = 0;  // file offset of buffer[0]
  std::size_t filled = 0;
  ScanOutcome outcome;
  for (;;) {
    const std::int64_t got = file.ReadAt(buffer_offset + filled, std::span(buffer).subspan(filled));
    if (got < 0) {
      outcome.end = ScanEnd::kReadError;
      outcome.offset = buffer_offset + filled;
      return outcome;
    }
    if (got == 0) {
      outcome.end = filled == 0 ? ScanEnd::kComplete : ScanEnd::kIncompleteRecord;
      outcome.offset = buffer_offset;
      return outcome;
    }
    filled += static_cast<std::size_t>(got);

    std::size_t used = 0;
    for (; filled - used >= kRecordSize; used += kRecordSize) {
      StudentRecord record(
          std::span<const std::uint8_t, kRecordSize>(buffer.data() + used, kRecordSize));
      ++outcome.records;
      if (!visit(buffer_offset + used, record)) {
        outcome.end = ScanEnd::kStopped;
        outcome.offset = buffer_offset + used;
        return outcome;
      }
    }
    // A short read may have left part of a record; keep it for the next read.
    std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(used),
              buffer.begin() + static_cast<std::ptrdiff_t>(filled), buffer.begin());
    buffer_offset += used;
    filled -= used;
  }
}

RegisterReadout ReadRegister(const std::string& path) {
  RegisterReadout readout;
  readout.path = path;
  RegisterFile file;
  if (!file.Open(path, RegisterFile::Access::kReadOnly)) {
    readout.error = file.last_error();
    return readout;
  }
  readout.opened = true;
  readout.length = file.Length();
  readout.scan = ScanRecords(file, [&readout](std::uint64_t, StudentRecord& record) {
    readout.records.push_back(record);
    return true;
  });
  if (readout.scan.end == ScanEnd::kReadError) readout.error = file.last_error();
  // Nothing was written, so closing cannot lose anything worth reporting.
  file.Close();
  return readout;
}

}  // namespace vonkel::learner
