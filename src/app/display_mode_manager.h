#pragma once
// The display switch of the menu: to 800 x 600 at start-up when wanted, back to the earlier mode
// at shutdown. The menu window owns one and calls it from its start-up and shutdown handlers.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "platform/display.h"

namespace vonkel::app {

class DisplayModeManager {
 public:
  // Shows `text` as a modal warning with one OK button.
  using WarningBox = std::function<void(const std::string& text)>;

  // The name of the optional file in the settings folder that can turn the switch off.
  static constexpr const char* kSettingsFileName = "displaysettings.txt";
  static constexpr const char* kColourDepthWarning =
      "This program requires a colordepth of at least 16-bit to view the graphics in this "
      "application. Update your display driver or graphics adaptor.";

  DisplayModeManager(platform::Display& display, WarningBox show_warning);

  // Where the settings file is looked for, ending with the path separator; set once the
  // folders are known.
  void set_settings_folder(std::string folder) { settings_folder_ = std::move(folder); }

  // True when the settings file is missing or its first line contains "SET=YES". Throws
  // std::runtime_error naming the file when it exists but cannot be opened or read.
  bool SwitchWanted() const;
  // The start-up switch: to 800 x 600 at 32 bits per pixel, else at 16 (SwitchTo). False when
  // neither was possible.
  bool SwitchToDesignScreen();
  // True when the display already has this width and height (warning once when it shows fewer
  // than 16 bits per pixel), or when a mode with them, this depth and the refresh in use was
  // found and applied (the last such mode the display offers), whether or not the display took
  // it. Each call notes the display's values anew; one that looks for a mode also notes the
  // mode in use, to be restored.
  bool SwitchTo(std::int32_t width, std::int32_t height, std::int32_t bits);
  // Puts back the mode noted by the latest SwitchTo that looked for one, when the display's
  // values differ from those the latest SwitchTo found; afterwards nothing is left to restore.
  void RestoreEarlierMode();

  // The display's values when the latest SwitchTo began; empty before the first.
  const std::optional<platform::DisplayValues>& values_at_switch() const {
    return values_at_switch_;
  }
  // What RestoreEarlierMode would put back: empty when no SwitchTo looked for a mode, when the
  // mode in use could not be read then, and once restored.
  const std::optional<platform::DisplayModeRecord>& mode_to_restore() const {
    return mode_to_restore_;
  }

 private:
  // SwitchTo for the first of `depths` the display offers the size at.
  bool SwitchToFirstOf(std::int32_t width, std::int32_t height,
                       std::initializer_list<std::int32_t> depths);

  platform::Display& display_;
  WarningBox show_warning_;
  std::string settings_folder_;
  std::optional<platform::DisplayValues> values_at_switch_;
  std::optional<platform::DisplayModeRecord> mode_to_restore_;
};

}  // namespace vonkel::app
