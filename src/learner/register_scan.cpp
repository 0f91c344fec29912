#include "learner/register_scan.h"

#include <algorithm>
#include <span>
#include <vector>

namespace vonkel::learner {
namespace {
constexpr std::size_t kRecordSize = record_layout::kRecordSize;
// Large registers are read 128 KiB at a time: few calls, and a buffer that stays in the
// processor's cache while the records are compared in it.
constexpr std::size_t kRecordsPerRead = (128u << 10) / kRecordSize;
}  // namespace

ScanOutcome ScanRecords(RegisterFile& file, const RecordVisitor& visit, std::uint64_t start) {
  // Small registers get a small buffer; the loop copes with any size of at least a record.
  const std::int64_t length = file.Length();
  const std::size_t records_per_read =
      length < 0 || static_cast<std::uint64_t>(length) < start
          ? kRecordsPerRead
          : std::min(
                kRecordsPerRead,
                static_cast<std::size_t>(static_cast<std::uint64_t>(length) - start) / kRecordSize +
                    1);
  std::vector<std::uint8_t> buffer(records_per_read * kRecordSize);
  std::uint64_t buffer_offset = start;  // file offset of buffer[0]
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
      outcome.length = buffer_offset + filled;
      return outcome;
    }
    filled += static_cast<std::size_t>(got);

    std::size_t used = 0;
    for (; filled - used >= kRecordSize; used += kRecordSize) {
      ++outcome.records;
      if (!visit(buffer_offset + used, RecordBytes(buffer.data() + used, kRecordSize))) {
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

}  // namespace vonkel::learner
