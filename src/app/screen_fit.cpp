#include "app/screen_fit.h"

namespace vonkel::app {

ScreenFit DecideScreenFit(std::optional<ScreenSetting> choice, const ScreenFitSteps& steps,
                          ScreenSize design) {
  if (!choice) {
    choice = steps.package_wants_switch() ? ScreenSetting::kSwitch : ScreenSetting::kCentre;
  }
  const bool switched = *choice == ScreenSetting::kSwitch && steps.switch_to_design_size();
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
      if (smaller && !switched) return ScreenFit::kTooSmallForSwitch;
      return ScreenFit::kDesignSize;
  }
  return ScreenFit::kDesignSize;
}

}  // namespace vonkel::app
