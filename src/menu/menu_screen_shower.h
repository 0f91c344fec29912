#pragma once
// Shows one of the menu's screens: the background picture of its layout, exactly the
// screen-controlled controls it names, and its cue.

#include <functional>
#include <string>

#include "menu/menu_screen_table.h"

namespace vonkel::ui {
class Form;
}

namespace vonkel::menu {

class ScreenShower {
 public:
  // `form` holds the menu's controls (BuildMenuControls). `report_buttons`: the configuration
  // shows the report buttons. `play_cue` is given a sound effect's file name.
  ScreenShower(ui::Form& form, bool report_buttons,
               std::function<void(const std::string& cue)> play_cue);

  void Show(MenuScreen screen);
  MenuScreen shown() const { return shown_; }

 private:
  ui::Form& form_;
  const bool report_buttons_;
  std::function<void(const std::string& cue)> play_cue_;
  MenuScreen shown_ = MenuScreen::kClosedDoor;
};

}  // namespace vonkel::menu
