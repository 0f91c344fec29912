// What the menu changes on the desktop at start-up, and gives back at shutdown.

#include "menu/menu_desktop.h"

#include <cstdio>

#include "app/screen_fit.h"
#include "ui/application.h"

namespace vonkel::menu {

// The application, services and settings are kept as references, so all three must outlive this
// object. The callback given to display_modes_ turns each warning text into a message box
// captioned with the application's title.
MenuDesktop::MenuDesktop(ui::Application& app, app::Services& services,
                         const app::Settings& settings)
    : app_(app),
      services_(services),
      settings_(settings),
      display_modes_(services.display, [&app](const std::string& text) {
        ui::MessageRequest warning;
        warning.kind = ui::MessageKind::kWarning;
        warning.caption = app.title;
        warning.text = text;
        app.ShowMessage(warning);
      }) {
  // Ctrl+Alt+Z is held from the building of the window to its destruction.
  services_.desktop.GrabHotKey();
}

// Releases the hot key only. The panels, the mouse buttons and the display mode come back through
// GiveBack, which has to be called separately.
MenuDesktop::~MenuDesktop() {
  services_.desktop.ReleaseHotKey();
}

bool MenuDesktop::TakeOver(const std::string& settings_folder) {
  services_.desktop.HidePanels();

  display_modes_.set_settings_folder(settings_folder);
  // The callbacks let DecideScreenFit do the switching itself, so the display mode may already
  // have changed when it returns.
  const app::ScreenFit fit = app::DecideScreenFit(
      settings_.screen,
      {.package_wants_switch = [this] { return display_modes_.SwitchWanted(); },
       .switch_to_design_size = [this] { return display_modes_.SwitchToDesignScreen(); },
       .screen_size =
           [this] {
             // Read afresh on each call, so a size asked for after a switch is that of the mode
             // then in force.
             const platform::DisplayValues now = services_.display.CurrentValues();
             return app::ScreenSize{now.width, now.height};
           }});
  if (fit == app::ScreenFit::kTooSmallForSwitch) {
    // The earlier mode returns before the message box opens. The panels stay hidden until
    // GiveBack, whose flag is untouched here.
    display_modes_.RestoreEarlierMode();
    ui::MessageRequest message;
    message.kind = ui::MessageKind::kInformation;
    message.caption = app_.title;
    message.text =
        "This program requires a screen resolution of at least 800x600 @ 16bit colour. "
        "Please update your display drivers.";
    app_.ShowMessage(message);
    return false;
  }
  if (fit == app::ScreenFit::kScaled || fit == app::ScreenFit::kScaledForSwitch) {
    FillTheScreen(fit == app::ScreenFit::kScaledForSwitch);
  }
  return true;
}

// Scaling that succeeds without having replaced a switch prints nothing. Scaling that fails prints
// the second line, whatever the argument says.
void MenuDesktop::FillTheScreen(bool instead_of_switch) {
  const platform::DisplayValues screen = services_.display.CurrentValues();
  const bool scaled = app_.video().ScaleScreenFrom(800, 600);
  // One line, where the administrator would otherwise wonder why the screen looks as it does.
  if (instead_of_switch && scaled) {
    std::fprintf(stderr,
                 "vonkel: the %dx%d screen cannot be switched to 800x600; the menu is enlarged "
                 "to fill it\n",
                 screen.width, screen.height);
  } else if (!scaled) {
    std::fprintf(stderr,
                 "vonkel: the menu cannot be enlarged on this display; it is shown at 800x600 "
                 "in the middle of the %dx%d screen\n",
                 screen.width, screen.height);
  }
}

void MenuDesktop::RestoreMouseButtons() {
  services_.desktop.RestoreMouseButtons();
}

void MenuDesktop::GiveBack() {
  if (given_back_) return;
  // Set before the work, so a further call returns at once.
  given_back_ = true;
  RestoreMouseButtons();
  services_.desktop.RestorePanels();
  display_modes_.RestoreEarlierMode();
}

}  // namespace vonkel::menu
