#include "platform/win32/win32_display.h"

#include <cstring>

#include "platform/win32/win32_desktop.h"
#include "platform/win32/windows_headers.h"

namespace vonkel::platform {

struct Win32Display::Records {
  std::map<std::uint64_t, DEVMODEA> by_id;
  // Ids start at 1, so a record whose backend_id is 0 matches nothing kept here.
  std::uint64_t next_id = 1;

  // Every call adds an entry and none is removed: listing three modes twice gives ids 1 to 3, then
  // 4 to 6, and the earlier records still work in Apply.
  DisplayModeRecord Keep(const DEVMODEA& mode) {
    const std::uint64_t id = next_id++;
    by_id[id] = mode;
    DisplayModeRecord record;
    record.bits = mode.dmBitsPerPel;
    record.width = mode.dmPelsWidth;
    record.height = mode.dmPelsHeight;
    record.frequency = mode.dmDisplayFrequency;
    // The half-word at byte 44: the printer orientation, or for a display the low half of
    // its horizontal desktop position, so 0 for the display at the left edge.
    std::memcpy(&record.orientation, reinterpret_cast<const char*>(&mode) + kOrientationOffset,
                sizeof record.orientation);
    record.backend_id = id;
    return record;
  }

  static constexpr size_t kOrientationOffset = 44;
  static_assert(sizeof(DEVMODEA) == 156, "the ANSI display-mode record is 156 bytes");
};

namespace {

// The system reads dmSize to learn the record's layout, so it must be set before the record is
// passed on.
DEVMODEA EmptyMode() {
  DEVMODEA mode;
  std::memset(&mode, 0, sizeof mode);
  mode.dmSize = sizeof mode;
  return mode;
}

}  // namespace

Win32Display::Win32Display() : records_(std::make_unique<Records>()) {}

Win32Display::~Win32Display() = default;

DisplayValues Win32Display::CurrentValues() {
  DisplayValues values;
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return values;
  values.refresh = GetDeviceCaps(screen, VREFRESH);
  values.width = GetDeviceCaps(screen, HORZRES);
  values.height = GetDeviceCaps(screen, VERTRES);
  values.bits = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  return values;
}

std::vector<DisplayModeRecord> Win32Display::Modes() {
  std::vector<DisplayModeRecord> modes;
  for (DWORD number = 0;; ++number) {
    DEVMODEA mode = EmptyMode();
    // The first number that fails ends the list: with modes 0 to 2, number 3 fails and three
    // records are returned.
    if (!EnumDisplaySettingsA(nullptr, number, &mode)) break;
    modes.push_back(records_->Keep(mode));
  }
  return modes;
}

std::optional<DisplayModeRecord> Win32Display::CurrentMode() {
  DEVMODEA mode = EmptyMode();
  if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return std::nullopt;
  return records_->Keep(mode);
}

DisplayChange DisplayChangeFromResult(long result) {
  switch (result) {
    case DISP_CHANGE_SUCCESSFUL:
      return DisplayChange::kSwitched;
    case DISP_CHANGE_BADMODE:
      return DisplayChange::kRefused;
    default:
      return DisplayChange::kFailed;
  }
}

DisplayChange Win32Display::Apply(const DisplayModeRecord& record) {
  DEVMODEA mode = EmptyMode();
  if (auto it = records_->by_id.find(record.backend_id); it != records_->by_id.end()) {
    mode = it->second;
  } else {
    // A record this display did not hand out: the mode its values describe.
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    mode.dmBitsPerPel = record.bits;
    mode.dmPelsWidth = record.width;
    mode.dmPelsHeight = record.height;
    mode.dmDisplayFrequency = record.frequency;
  }
  LONG result = DISP_CHANGE_FAILED;
  // The shell shows its taskbar again after the change.
  KeepTaskbarHiddenAcross([&] {
    result = ChangeDisplaySettingsA(&mode, CDS_UPDATEREGISTRY);
    // Returns when every top-level window has handled it.
    SendMessageA(HWND_BROADCAST, WM_DISPLAYCHANGE, kDisplayChangeWParam, kDisplayChangeLParam);
  });
  return DisplayChangeFromResult(result);
}

}  // namespace vonkel::platform
