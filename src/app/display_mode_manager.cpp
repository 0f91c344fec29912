#include "app/display_mode_manager.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "app/file_names.h"

namespace vonkel::app {
namespace {

constexpr const char* kSwitchWanted = "SET=YES";

// The text up to the first line end, or all of it when there is none. Throws when the file
// cannot be opened or a read fails (a folder opens but cannot be read).
std::string ReadFirstLine(const std::string& path) {
  auto failure = [&path](int error_number) {
    return std::runtime_error("Cannot read the display settings file \"" + path +
                              "\": " + std::strerror(error_number));
  };
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw failure(errno);
  std::string line;
  int c;
  while ((c = std::fgetc(file)) != EOF && c != '\n' && c != '\r') line += static_cast<char>(c);
  if (std::ferror(file)) {
    const int read_error = errno != 0 ? errno : EIO;
    std::fclose(file);
    throw failure(read_error);
  }
  std::fclose(file);
  return line;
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
  const std::string path = ResolveCase(settingsfolder + kSettingsFileName);
  std::error_code error;
  // Anything by that name counts as present, so that a folder is reported rather than ignored.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return true;
  return ReadFirstLine(path).find(kSwitchWanted) != std::string::npos;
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
