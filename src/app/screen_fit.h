#pragma once
// How the menu's 800 x 600 pictures meet the screen: switched to that size, shown at their own
// size in the middle, or enlarged to fill it. The administrator may choose; otherwise the
// package's display settings file decides between switching and centring.

#include <functional>
#include <optional>

#include "app/settings.h"

namespace vonkel::app {

enum class ScreenFit {
  kDesignSize,         // the pictures at their own size (switched, centred, or a small screen)
  kScaled,             // enlarged to fill a larger screen, as chosen
  kScaledForSwitch,    // enlarged because the wanted switch could not make the screen smaller
  kTooSmallForSwitch,  // the switch was wanted and failed, on a screen smaller than 800 x 600
};

struct ScreenSize {
  int width = 0, height = 0;
};

struct ScreenFitSteps {
  // Reads the package's display settings file: true when it wants the switch. May throw.
  std::function<bool()> package_wants_switch;
  // Tries to switch the display to the design size. What it made of the screen is read
  // afterwards through screen_size, since a display may fail without saying so.
  std::function<void()> switch_to_design_size;
  // The screen's size as it is now.
  std::function<ScreenSize()> screen_size;
};

// The administrator's `choice` (the configuration's screen line) wins; without one the
// package's file decides. The switch is
// tried only when wanted; whatever it did, a screen left larger than the design is filled
// when scaling is chosen or the switch was wanted, and one left smaller is too small.
ScreenFit DecideScreenFit(std::optional<ScreenSetting> choice, const ScreenFitSteps& steps,
                          ScreenSize design = {800, 600});

}  // namespace vonkel::app
