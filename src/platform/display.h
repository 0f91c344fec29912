#pragma once
// The display the menu window is on: what it shows now, the modes it offers, and the switch
// between them.

#include <cstdint>
#include <optional>
#include <vector>

namespace vonkel::platform {

// One mode as the display enumerates it. It is handed back to Apply unchanged.
struct DisplayModeRecord {
  std::uint32_t bits = 0;       // colour depth in bits per pixel
  std::uint32_t width = 0;      // pixels
  std::uint32_t height = 0;     // pixels
  std::uint32_t frequency = 0;  // refresh in whole hertz
  // 0 for the display at the left edge of the desktop (its horizontal position otherwise).
  std::int16_t orientation = 0;
  std::uint64_t backend_id = 0;  // what the backend needs to find the mode again

  bool operator==(const DisplayModeRecord&) const = default;
};

// The values of the screen the window is on, as they are now.
struct DisplayValues {
  std::int32_t refresh = 0;  // hertz; 0 when the display does not say
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bits = 0;

  bool operator==(const DisplayValues&) const = default;
};

// What Apply did.
enum class DisplayChange {
  kSwitched,  // the display shows the mode now
  kRefused,   // the display does not offer the mode: nothing was changed
  kFailed,    // the display could not be switched to it, or switches no modes at all
};

class Display {
 public:
  virtual ~Display() = default;

  virtual DisplayValues CurrentValues() = 0;
  // Every mode the display offers, in the display's own order.
  virtual std::vector<DisplayModeRecord> Modes() = 0;
  // The record of the mode in use; empty when it cannot be read.
  virtual std::optional<DisplayModeRecord> CurrentMode() = 0;
  // Switches to `mode`.
  virtual DisplayChange Apply(const DisplayModeRecord& mode) = 0;
};

}  // namespace vonkel::platform
