#pragma once
// Stand-ins for the desktop services in headless tests: every call is logged in order and its
// effect is kept as plain state that tests can read and preset.
//
// Log entries: "HidePanels", "RestorePanels", "SwapMouseButtons", "RestoreMouseButtons",
// "GrabHotKey", "ReleaseHotKey", "AcquireLock(<name>)", "BringForward(<title>)".

#include <string>
#include <vector>

#include "platform/desktop.h"

namespace vonkel::platform {

class FakeDesktop : public Desktop {
 public:
  void HidePanels() override;
  void RestorePanels() override;
  void SwapMouseButtons() override;
  void RestoreMouseButtons() override;
  void GrabHotKey() override;
  void ReleaseHotKey() override;

  std::vector<std::string> calls;

  // Preset by tests: whether the desktop has panels, whether another program holds the key.
  bool has_panels = true;
  bool hotkey_held_by_other = false;

  bool panels_visible = true;
  bool buttons_swapped = false;
  bool hotkey_grabbed = false;
};

class FakeInstanceGuard : public InstanceGuard {
 public:
  bool AcquireLock(const std::string& program_file_name) override;
  void BringForward(const std::string& window_title) override;

  std::vector<std::string> calls;

  // Preset by tests: another copy is running.
  bool lock_taken_by_other = false;

  bool lock_held = false;
  std::string lock_name;
  // The title passed to the last BringForward; empty when it was never called.
  std::string brought_forward_title;
};

}  // namespace vonkel::platform
