#include "app/display_mode_manager.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/package_file.h"
#include "platform/package_path.h"

namespace vonkel::app {
namespace {

constexpr const char* kSwitchWanted = "SET=YES";

// The text up to the first line end, or all of it when there is none. Throws when the file
// cannot be opened or a read fails. Anything else by that name (a folder, a pipe), and a first
// line longer than any real setting, reads as a damaged setting: an empty line.
std::string ReadFirstLine(const std::string& path) {
  const platform::PackageFile file =
      platform::ReadPackageFileStart(path, platform::kSettingsLineLimit + 1);
  if (file.damaged()) return {};
  if (!file.read()) {
    throw std::runtime_error("Cannot read the display settings file \"" + path +
                             "\": " + file.reason);
  }
  const auto line_end = std::find_if(file.bytes.begin(), file.bytes.end(),
                                     [](std::uint8_t c) { return c == '\n' || c == '\r'; });
  if (line_end - file.bytes.begin() > static_cast<std::ptrdiff_t>(platform::kSettingsLineLimit)) {
    return {};
  }
  return std::string(file.bytes.begin(), line_end);
}

bool ShowsSize(const platform::DisplayModeRecord& mode, std::int32_t width, std::int32_t height) {
  return static_cast<std::int64_t>(mode.width) == width &&
         static_cast<std::int64_t>(mode.height) == height;
}

}  // namespace

DisplayModeManager::DisplayModeManager(platform::Display& display, std::string settings_folder,
                                       WarningBox show_warning, AfterSwitch after_switch)
    : settingsfolder(std::move(settings_folder)),
      display_(display),
      show_warning_(std::move(show_warning)),
      after_switch_(std::move(after_switch)) {}

bool DisplayModeManager::ReadDisplaySettingsFlag() {
  // Anything by that name counts as present: a folder or a dangling link is not the "no file"
  // that leaves the switch on.
  const std::optional<std::string> path =
      platform::FindPackageEntry(settingsfolder + kSettingsFileName, platform::EntryKind::kAny);
  if (!path) return true;
  return ReadFirstLine(*path).find(kSwitchWanted) != std::string::npos;
}

bool DisplayModeManager::TrySetDisplayMode(std::int32_t width, std::int32_t height,
                                           std::int32_t bits) {
  const platform::DisplayValues start = display_.CurrentValues();
  startrefresh = start.refresh;
  startwidth = start.width;
  startheight = start.height;
  startbits = start.bits;

  if (width == startwidth && height == startheight) {
    if (startbits < 16 && show_warning_) show_warning_(kColourDepthWarning);
    return true;
  }

  savedmode = -1;
  int match = -1;
  modelist.clear();
  const std::optional<platform::DisplayModeRecord> current = display_.CurrentMode();
  for (const platform::DisplayModeRecord& mode : display_.Modes()) {
    modelist.push_back(mode);
    if (static_cast<std::int64_t>(mode.frequency) == startrefresh &&
        ShowsSize(mode, width, height) && static_cast<std::int64_t>(mode.bits) == bits &&
        mode.orientation == 0) {
      match = static_cast<int>(modelist.size()) - 1;
    }
  }
  if (current) {
    modelist.push_back(*current);
    savedmode = static_cast<std::int32_t>(modelist.size());
  }

  if (match < 0) return false;
  ApplyDisplayMode(modelist[static_cast<std::size_t>(match)]);
  return true;
}

int DisplayModeManager::ApplyDisplayMode(const platform::DisplayModeRecord& mode) {
  const platform::DisplayModeRecord copy = mode;
  const int result = display_.Apply(copy);
  if (after_switch_) after_switch_();
  return result;
}

void DisplayModeManager::RestoreDisplayMode() {
  const platform::DisplayValues end = display_.CurrentValues();
  endrefresh = end.refresh;
  endwidth = end.width;
  endheight = end.height;
  endbits = end.bits;

  const bool changed = endrefresh != startrefresh || endwidth != startwidth ||
                       endheight != startheight || endbits != startbits;
  if (changed && savedmode > 0 && static_cast<std::size_t>(savedmode) <= modelist.size()) {
    ApplyDisplayMode(modelist[static_cast<std::size_t>(savedmode) - 1]);
  }
  modelist.clear();
}

}  // namespace vonkel::app
