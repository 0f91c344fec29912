#pragma once
// The teacher's way out: a key combination held down for a while, on any screen of the menu.
// A combination pressed briefly, or with any other key between, does nothing, so a child
// pressing keys at random does not find it.

#include <functional>

#include "app/settings.h"
#include "platform/video.h"
#include "ui/application.h"
#include "ui/timer.h"

namespace vonkel::app {

class TeacherExitWatch {
 public:
  // `held` runs once the combination has been held for `hold_ms` without a break.
  TeacherExitWatch(ui::Application& app, KeyCombination key, int hold_ms,
                   std::function<void()> held);

  // Every key press and release of the program's windows.
  void Observe(const platform::Event& event);
  bool holding() const { return hold_.enabled(); }

 private:
  const KeyCombination key_;
  std::function<void()> held_;
  ui::Timer hold_;
};

}  // namespace vonkel::app
