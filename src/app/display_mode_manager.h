#pragma once
// The display switch of the menu: to 800 x 600 at start-up when wanted, back to the earlier mode
// at shutdown. The menu window owns one and calls it from its start-up and shutdown handlers.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/display.h"

namespace vonkel::app {

class DisplayModeManager {
 public:
  // Shows `text` as a modal warning with one OK button.
  using WarningBox = std::function<void(const std::string& text)>;
  // Runs after every mode change, when desktop panels may have shown themselves again.
  using AfterSwitch = std::function<void()>;

  // The name of the optional file in the settings folder that can turn the switch off.
  static constexpr const char* kSettingsFileName = "displaysettings.txt";
  static constexpr const char* kColourDepthWarning =
      "This program requires a colordepth of at least 16-bit to view the graphics in this "
      "application. Update your display driver or graphics adaptor.";

  // `settings_folder` ends with the path separator.
  DisplayModeManager(platform::Display& display, std::string settings_folder,
                     WarningBox show_warning, AfterSwitch after_switch);

  // True when the settings file is missing or its first line contains "SET=YES". Throws
  // std::runtime_error naming the file when it exists but cannot be opened or read.
  bool ReadDisplaySettingsFlag();
  // True when the display already has this width and height, or when a mode with them, this
  // depth and the refresh in use was found and applied (the last such mode in the list).
  bool TrySetDisplayMode(std::int32_t width, std::int32_t height, std::int32_t bits);
  // Switches to `mode` and returns the display's result.
  int ApplyDisplayMode(const platform::DisplayModeRecord& mode);
  // Puts back the mode recorded by the latest TrySetDisplayMode when the display has changed
  // since; afterwards nothing is left to restore.
  void RestoreDisplayMode();

  // Where the settings file is looked for; may be set once the folders are known.
  std::string settingsfolder;

  // Display values read at the start of the latest TrySetDisplayMode.
  std::int32_t startrefresh = 0;
  std::int32_t startwidth = 0;
  std::int32_t startheight = 0;
  std::int32_t startbits = 0;
  // Display values read by RestoreDisplayMode.
  std::int32_t endrefresh = 0;
  std::int32_t endwidth = 0;
  std::int32_t endheight = 0;
  std::int32_t endbits = 0;
  // The offered modes in enumeration order, then the mode that was current when the list was
  // built (when it could be read).
  std::vector<platform::DisplayModeRecord> modelist;
  // 1-based position of that current mode in `modelist`; -1 when it could not be read; 0 when
  // no list has been built.
  std::int32_t savedmode = 0;

 private:
  platform::Display& display_;
  WarningBox show_warning_;
  AfterSwitch after_switch_;
};

}  // namespace vonkel::app
