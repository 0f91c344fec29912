#pragma once
// The menu's opening animation: one second after the window is made the figure walks left to
// the door, the door creaks, and half a second later it opens.

#include <functional>

#include "menu/menu_screen_shower.h"
#include "ui/picture.h"
#include "ui/timer.h"

namespace vonkel::menu {

class IntroAnimation {
 public:
  // `door_opened` is told when the door has opened (and shows nothing itself).
  IntroAnimation(ui::Application& app, ScreenShower& screens, ui::Picture& figure,
                 std::function<void()> door_opened);

  // Starts the one-second wait before the walk.
  void Start();
  // Stops the walk where it is (another window took the focus, or a language was chosen).
  void StopWalking();

  bool walking() const { return walk_timer_.enabled(); }
  bool door_opening() const { return door_delay_.enabled(); }

 private:
  void StartWalking();
  void WalkStep();
  void OpenDoor();

  ScreenShower& screens_;
  ui::Picture& figure_;
  std::function<void()> door_opened_;
  ui::Timer intro_delay_;
  ui::ThreadedTimer walk_timer_;
  ui::Timer door_delay_;
};

}  // namespace vonkel::menu
