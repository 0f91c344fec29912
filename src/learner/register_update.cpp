#include "learner/register_update.h"

#include <algorithm>

namespace vonkel::learner {

bool RegisterUpdate::Write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  // Only bytes below the old end have anything to restore; those past it go with a truncation.
  if (offset < length_) {
    const auto kept =
        static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), length_ - offset));
    Saved saved{offset, std::vector<std::uint8_t>(kept)};
    std::size_t got = 0;
    while (got < kept) {
      const std::int64_t count = file_.ReadAt(offset + got, std::span(saved.bytes).subspan(got));
      if (count <= 0) return false;  // nothing written yet, so nothing to undo
      got += static_cast<std::size_t>(count);
    }
    saved_.push_back(std::move(saved));
  }
  if (offset + bytes.size() > length_) grown_ = true;
  if (!file_.WriteAt(offset, bytes)) {
    Undo();
    return false;
  }
  return true;
}

bool RegisterUpdate::Commit() {
  if (file_.Flush()) return true;
  Undo();
  return false;
}

void RegisterUpdate::Undo() {
  // The old length first: the freed space is what lets the old bytes go back on a full disk.
  if (grown_) file_.Truncate(length_);
  for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) {
    file_.WriteAt(saved->offset, saved->bytes);
  }
  file_.Flush();
  saved_.clear();
  grown_ = false;
}

}  // namespace vonkel::learner
