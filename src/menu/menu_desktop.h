#pragma once
// What the menu changes on the desktop while it runs: the hot key, the panels, the display
// mode or the enlarged screen, and the mouse buttons; all given back at the end.

#include <string>

#include "app/display_mode_manager.h"
#include "app/services.h"
#include "app/settings.h"
#include "platform/desktop.h"

namespace vonkel::ui {
class Application;
}

namespace vonkel::menu {

class MenuDesktop {
 public:
  // Takes Ctrl+Alt+Z from the whole desktop until destroyed.
  MenuDesktop(ui::Application& app, app::Services& services, const app::Settings& settings);
  ~MenuDesktop();
  MenuDesktop(const MenuDesktop&) = delete;
  MenuDesktop& operator=(const MenuDesktop&) = delete;

  // Hides the desktop's panels and meets the screen as the configuration says (`settings_folder`:
  // where the package's display settings file lies). False when the screen is too small for the
  // menu: the display is put back and the message shown, and the menu is to close.
  bool TakeOver(const std::string& settings_folder);
  void RestoreMouseButtons();
  // Unswaps the mouse buttons, shows the panels again and puts the display mode back; once.
  void GiveBack();

 private:
  // Has every window enlarged to fill a screen larger than the pictures.
  void FillTheScreen(bool instead_of_switch);

  ui::Application& app_;
  app::Services& services_;
  const app::Settings& settings_;
  // The display switch and the mode to put back.
  app::DisplayModeManager display_modes_;
  bool given_back_ = false;
};

}  // namespace vonkel::menu
