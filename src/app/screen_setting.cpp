#include "app/screen_setting.h"

namespace vonkel::app {

bool SwitchesDisplay(std::optional<ScreenSetting> screen,
                     const std::function<bool()>& display_settings_flag) {
  if (!screen) return display_settings_flag();
  return *screen == ScreenSetting::kSwitch;
}

}  // namespace vonkel::app
