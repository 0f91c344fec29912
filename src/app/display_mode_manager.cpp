#include "app/display_mode_manager.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

DisplayModeManager::DisplayModeManager(platform::Display& display, WarningBox show_warning)
    : display_(display), show_warning_(std::move(show_warning)) {}

bool DisplayModeManager::SwitchWanted() const {
  // Anything by that name counts as present: a folder or a dangling link is not the "no file"
  // that leaves the switch on.
  const std::optional<std::string> path =
      platform::FindPackageEntry(settings_folder_ + kSettingsFileName, platform::EntryKind::kAny);
  if (!path) return true;
  return ReadFirstLine(*path).find(kSwitchWanted) != std::string::npos;
}

bool DisplayModeManager::SwitchToDesignScreen() {
  return SwitchToFirstOf(800, 600, {32, 16});
}

bool DisplayModeManager::SwitchTo(std::int32_t width, std::int32_t height, std::int32_t bits) {
  return SwitchToFirstOf(width, height, {bits});
}

bool DisplayModeManager::SwitchToFirstOf(std::int32_t width, std::int32_t height,
                                         std::initializer_list<std::int32_t> depths) {
  // The display is asked once for all the depths: looking for a mode changes nothing.
  const platform::DisplayValues start = display_.CurrentValues();
  values_at_switch_ = start;

  if (width == start.width && height == start.height) {
    if (start.bits < 16 && show_warning_) show_warning_(kColourDepthWarning);
    return true;
  }

  mode_to_restore_ = display_.CurrentMode();
  const std::vector<platform::DisplayModeRecord> modes = display_.Modes();
  for (const std::int32_t bits : depths) {
    std::optional<platform::DisplayModeRecord> match;
    for (const platform::DisplayModeRecord& mode : modes) {
      if (static_cast<std::int64_t>(mode.frequency) == start.refresh &&
          ShowsSize(mode, width, height) && static_cast<std::int64_t>(mode.bits) == bits &&
          mode.orientation == 0) {
        match = mode;
      }
    }
    if (!match) continue;
    // Whether the display took it shows at the end: the values are compared then.
    display_.Apply(*match);
    return true;
  }
  return false;
}

void DisplayModeManager::RestoreEarlierMode() {
  const platform::DisplayValues end = display_.CurrentValues();
  if (mode_to_restore_ && values_at_switch_ && end != *values_at_switch_) {
    display_.Apply(*mode_to_restore_);
  }
  mode_to_restore_.reset();
}

}  // namespace vonkel::app
