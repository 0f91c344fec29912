/*
 * Plays the opening as a chain of three timers, each handler stopping its own timer and starting
 * the next stage. Start begins the first wait, StartWalking shows the figure, and WalkStep moves
 * it until the door screen is due. Only WalkStep starts the last delay, so StopWalking during the
 * walk also keeps door_opened_ from being called.
 */
#include "menu/menu_intro.h"

#include <utility>

namespace vonkel::menu {

namespace {
constexpr int kIntroDelayMs = 1000;
constexpr int kWalkTickMs = 50;
constexpr int kDoorDelayMs = 500;
// The figure walks left 20 pixels a tick until its left edge is at -80 or beyond.
constexpr int kWalkStep = 20;
constexpr int kWalkEnd = -80;
}  // namespace

IntroAnimation::IntroAnimation(ui::Application& app, ScreenShower& screens, ui::Picture& figure,
                               std::function<void()> door_opened)
    : screens_(screens),
      figure_(figure),
      door_opened_(std::move(door_opened)),
      intro_delay_(app),
      walk_timer_(app),
      door_delay_(app) {
  intro_delay_.SetInterval(kIntroDelayMs);
  intro_delay_.on_timer = [this] { StartWalking(); };
  walk_timer_.SetInterval(kWalkTickMs);
  walk_timer_.on_timer = [this] { WalkStep(); };
  door_delay_.SetInterval(kDoorDelayMs);
  door_delay_.on_timer = [this] { OpenDoor(); };
}

void IntroAnimation::Start() {
  intro_delay_.Start();
}

void IntroAnimation::StopWalking() {
  walk_timer_.Stop();
}

void IntroAnimation::StartWalking() {
  intro_delay_.Stop();
  screens_.Show(MenuScreen::kWalking);
  walk_timer_.Start();
}

void IntroAnimation::WalkStep() {
  // Tested before the step: from -70 the figure still moves to -90, and the next tick ends the
  // walk.
  if (figure_.bounds().left > kWalkEnd) {
    figure_.SetLeft(figure_.bounds().left - kWalkStep);
    return;
  }
  walk_timer_.Stop();
  screens_.Show(MenuScreen::kDoorOpening);
  door_delay_.Start();
}

void IntroAnimation::OpenDoor() {
  door_delay_.Stop();
  door_opened_();
}

}  // namespace vonkel::menu
