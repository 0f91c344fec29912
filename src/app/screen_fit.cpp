#include "app/screen_fit.h"

namespace vonkel::app {

ScreenFit DecideScreenFit(std::optional<ScreenSetting> choice, const ScreenFitSteps& steps,
                          ScreenSize design) {
  if (!choice) {
    choice = steps.package_wants_switch() ? ScreenSetting::kSwitch : ScreenSetting::kCentre;
  }
  if (*choice == ScreenSetting::kSwitch) steps.switch_to_design_size();
  const ScreenSize screen = steps.screen_size();
  const bool smaller = screen.width < design.width || screen.height < design.height;
  const bool larger = !smaller && (screen.width > design.width || screen.height > design.height);
  switch (*choice) {
    case ScreenSetting::kCentre:
      return ScreenFit::kDesignSize;
    case ScreenSetting::kScale:
      return larger ? ScreenFit::kScaled : ScreenFit::kDesignSize;
    case ScreenSetting::kSwitch:
      if (larger) return ScreenFit::kScaledForSwitch;
      // A switch the display said nothing against may still have failed: a screen that is
      // smaller after it cannot show the menu either way.
      if (smaller) return ScreenFit::kTooSmallForSwitch;
      return ScreenFit::kDesignSize;
  }
  return ScreenFit::kDesignSize;
}

}  // namespace vonkel::app
