#pragma once
// A display for headless tests: its values, modes and readability are preset; every Apply is
// recorded and, unless preset to fail, changes the current values to the applied mode's.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/display.h"

namespace vonkel::platform {

class FakeDisplay : public Display {
 public:
  // The backend id of the current-mode record when the current values match no listed mode.
  static constexpr std::uint64_t kUnlistedModeId = 0xFFFF;

  DisplayValues CurrentValues() override;
  std::vector<DisplayModeRecord> Modes() override;
  // The listed mode equal to the current values, or a record made from them.
  std::optional<DisplayModeRecord> CurrentMode() override;
  DisplayChange Apply(const DisplayModeRecord& mode) override;

  // Preset by tests.
  DisplayValues current;
  std::vector<DisplayModeRecord> modes;
  bool current_mode_readable = true;
  // What Apply returns; anything but kSwitched leaves the display as it was.
  DisplayChange apply_result = DisplayChange::kSwitched;

  // Every record passed to Apply, in order.
  std::vector<DisplayModeRecord> applied;
};

}  // namespace vonkel::platform
