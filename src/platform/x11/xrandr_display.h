#pragma once
// The display modes of an X server through XRandR, on a connection of its own. The output used
// is the one showing a given point of the screen, else the primary display (the RandR primary
// output, else the output at the top left corner), else the first connected output that is lit. The
// colour depth cannot change on X: every mode has the bits per pixel of the root window's depth.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/display.h"

struct _XDisplay;

namespace vonkel::platform {

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

struct ScreenArea {
  int left = 0, top = 0, width = 0, height = 0;
};

struct XRandrLitOutputs;

class XRandrDisplay : public Display {
 public:
  // Connects to `display_name`, or to $DISPLAY when it is empty. Without a server (or without
  // XRandR 1.3) the values are zero, there are no modes and Apply fails.
  explicit XRandrDisplay(const std::string& display_name = "",
                         std::optional<ScreenPoint> window_point = std::nullopt);
  // Uses `connection`, which stays its owner's and must outlive this; only from the thread
  // that uses the connection otherwise.
  explicit XRandrDisplay(_XDisplay* connection);
  ~XRandrDisplay() override;
  XRandrDisplay(const XRandrDisplay&) = delete;
  XRandrDisplay& operator=(const XRandrDisplay&) = delete;

  bool connected() const { return display_ != nullptr; }
  // The point whose output counts as the window's (the window's centre, say).
  void set_window_point(std::optional<ScreenPoint> point) { window_point_ = point; }

  // Where the display's output lies on the screen now, as the server has it (after a switch
  // too); the whole root window without XRandR; empty without a server.
  std::optional<ScreenArea> ScreenAreaNow();

  DisplayValues CurrentValues() override;
  std::vector<DisplayModeRecord> Modes() override;
  std::optional<DisplayModeRecord> CurrentMode() override;
  // Sets the output's mode and resizes the screen to fit, in the order the server accepts.
  // Refused when the output does not offer the mode or the screen cannot grow to hold it.
  DisplayChange Apply(const DisplayModeRecord& mode) override;
  // Runs before every mode change Apply makes.
  void set_before_apply(std::function<void()> before_apply) {
    before_apply_ = std::move(before_apply);
  }

 private:
  // Looks for XRandR 1.3 on the connection.
  void FindRandr();
  _XDisplay* display_ = nullptr;
  bool owns_connection_ = true;
  bool has_randr_ = false;
  std::optional<ScreenPoint> window_point_;
  std::function<void()> before_apply_;
  std::unique_ptr<XRandrLitOutputs> lit_outputs_;
};

}  // namespace vonkel::platform
