#pragma once
// Whether the display is switched to 800 x 600 at start-up: the configuration's screen line
// when it has one, else the package folder's displaysettings.txt, as without a configuration.

#include <functional>
#include <optional>

#include "app/settings.h"

namespace vonkel::app {

// `display_settings_flag` reads displaysettings.txt; it is called only when the configuration
// leaves the screen unset. A screen to be scaled is shown centred, without a switch.
bool SwitchesDisplay(std::optional<ScreenSetting> screen,
                     const std::function<bool()>& display_settings_flag);

}  // namespace vonkel::app
