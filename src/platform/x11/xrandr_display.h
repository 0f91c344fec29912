#pragma once
// The display modes of an X server through XRandR, on a connection of its own. The output used
// is the one showing a given point of the screen, else the primary output, else the first
// connected output that is lit. The colour depth cannot change on X: every mode has the bits
// per pixel of the root window's depth.

#include <optional>
#include <string>

#include "platform/display.h"

struct _XDisplay;

namespace vonkel::platform {

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

class XRandrDisplay : public Display {
 public:
  // Connects to `display_name`, or to $DISPLAY when it is empty. Without a server (or without
  // XRandR 1.3) the values are zero, there are no modes and Apply fails.
  explicit XRandrDisplay(const std::string& display_name = "",
                         std::optional<ScreenPoint> window_point = std::nullopt);
  ~XRandrDisplay() override;
  XRandrDisplay(const XRandrDisplay&) = delete;
  XRandrDisplay& operator=(const XRandrDisplay&) = delete;

  bool connected() const { return display_ != nullptr; }
  // The point whose output counts as the window's (the window's centre, say).
  void set_window_point(std::optional<ScreenPoint> point) { window_point_ = point; }

  DisplayValues CurrentValues() override;
  std::vector<DisplayModeRecord> Modes() override;
  std::optional<DisplayModeRecord> CurrentMode() override;
  // Sets the output's mode and resizes the screen to fit, in the order the server accepts.
  int Apply(const DisplayModeRecord& mode) override;

 private:
  _XDisplay* display_ = nullptr;
  bool has_randr_ = false;
  std::optional<ScreenPoint> window_point_;
};

}  // namespace vonkel::platform
