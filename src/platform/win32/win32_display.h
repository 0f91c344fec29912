#pragma once
// The display modes of the primary display through EnumDisplaySettingsA and
// ChangeDisplaySettingsA. Each record handed out keeps its whole DEVMODE here, so that Apply
// switches with the record exactly as it was enumerated.

#include <cstdint>
#include <map>
#include <memory>

#include "platform/display.h"

namespace vonkel::platform {

class Win32Display : public Display {
 public:
  Win32Display();
  ~Win32Display() override;
  Win32Display(const Win32Display&) = delete;
  Win32Display& operator=(const Win32Display&) = delete;

  // The screen's device capabilities: VREFRESH, HORZRES, VERTRES, BITSPIXEL.
  DisplayValues CurrentValues() override;
  // Mode numbers 0, 1, 2, ... for as long as the enumeration succeeds.
  std::vector<DisplayModeRecord> Modes() override;
  // The ENUM_CURRENT_SETTINGS record.
  std::optional<DisplayModeRecord> CurrentMode() override;
  // ChangeDisplaySettingsA with a copy of the record and CDS_UPDATEREGISTRY (the mode also
  // becomes the user's setting), then WM_DISPLAYCHANGE sent to every top-level window with
  // the fixed values 42 and 0. A taskbar hidden before stays hidden (KeepTaskbarHiddenAcross).
  DisplayChange Apply(const DisplayModeRecord& mode) override;

 private:
  struct Records;
  std::unique_ptr<Records> records_;
};

// What a result of ChangeDisplaySettingsA (DISP_CHANGE_*) means. A mode that needs a restart
// to be shown is not shown now: it counts as failed.
DisplayChange DisplayChangeFromResult(long result);

// The values WM_DISPLAYCHANGE carries after a switch; they are not the new mode's.
inline constexpr std::uintptr_t kDisplayChangeWParam = 42;
inline constexpr std::intptr_t kDisplayChangeLParam = 0;

}  // namespace vonkel::platform
