/*
 * Answers display queries from preset values and logs mode changes. CurrentMode and Apply meet in
 * the current values: a successful Apply copies the mode's numbers there, and a later CurrentMode
 * looks them up in the mode list. The list itself stays as the test set it.
 */
#include "support/doubles/fake_display.h"

#include <algorithm>
#include <cstdint>

namespace vonkel::platform {
namespace {

bool ShowsValues(const DisplayModeRecord& mode, const DisplayValues& values) {
  // Both sides are compared as 64-bit numbers, so an unsigned 4294967295 does not match a signed
  // -1.
  return static_cast<std::int64_t>(mode.frequency) == values.refresh &&
         static_cast<std::int64_t>(mode.width) == values.width &&
         static_cast<std::int64_t>(mode.height) == values.height &&
         static_cast<std::int64_t>(mode.bits) == values.bits;
}

}  // namespace

DisplayValues FakeDisplay::CurrentValues() {
  return current;
}

std::vector<DisplayModeRecord> FakeDisplay::Modes() {
  return modes;
}

std::optional<DisplayModeRecord> FakeDisplay::CurrentMode() {
  if (!current_mode_readable) return std::nullopt;
  auto listed = std::find_if(modes.begin(), modes.end(), [this](const DisplayModeRecord& mode) {
    // Only unrotated modes can match, and of several equal ones the first in the list is returned.
    return mode.orientation == 0 && ShowsValues(mode, current);
  });
  if (listed != modes.end()) return *listed;
  return DisplayModeRecord{.bits = static_cast<std::uint32_t>(current.bits),
                           .width = static_cast<std::uint32_t>(current.width),
                           .height = static_cast<std::uint32_t>(current.height),
                           .frequency = static_cast<std::uint32_t>(current.refresh),
                           .orientation = 0,
                           .backend_id = kUnlistedModeId};
}

DisplayChange FakeDisplay::Apply(const DisplayModeRecord& mode) {
  applied.push_back(mode);
  // The attempt is already recorded here, so a refused mode still shows up in the applied list.
  if (apply_result == DisplayChange::kSwitched) {
    current = {.refresh = static_cast<std::int32_t>(mode.frequency),
               .width = static_cast<std::int32_t>(mode.width),
               .height = static_cast<std::int32_t>(mode.height),
               .bits = static_cast<std::int32_t>(mode.bits)};
  }
  return apply_result;
}

}  // namespace vonkel::platform
