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
  int Apply(const DisplayModeRecord& mode) override;

  // Preset by tests.
  DisplayValues current;
  std::vector<DisplayModeRecord> modes;
  bool current_mode_readable = true;
  // What Apply returns; any other value than kDisplayChangeSucceeded leaves the display as it was.
  int apply_result = kDisplayChangeSucceeded;

  // Every record passed to Apply, in order.
  std::vector<DisplayModeRecord> applied;
};

}  // namespace vonkel::platform
