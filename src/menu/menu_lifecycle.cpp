// Start-up, activation and shutdown of the menu window.

#include <cstdio>

#include "app/folders.h"
#include "app/screen_fit.h"
#include "learner/documents_folder.h"
#include "menu/menu_window.h"
#include "platform/package_path.h"
#include "ui/application.h"

namespace vonkel::menu {

// Prepares the folders, the desktop and the screen, in that order. The configured register folder
// is set before the documents folder is asked for, and folders_ is filled in before its
// settings_folder is handed to display_modes_.
void MenuWindow::StartUp() {
  volume_control_running_ = false;
  learner::SetConfiguredDocumentsFolder(settings_.register_folder);
  folders_.documents_folder = learner::GetDocumentsFolder(services_.system);
  app::SetPackageFolders(folders_, app::PackageFolderFrom(services_.system));

  services_.desktop.HidePanels();

  display_modes_.set_settings_folder(folders_.settings_folder);
  // The decision may switch the display through the second callback, so the mode can differ once
  // this returns. The size callback reads the current values at each call for the same reason.
  const app::ScreenFit fit = app::DecideScreenFit(
      settings_.screen,
      {.package_wants_switch = [this] { return display_modes_.SwitchWanted(); },
       .switch_to_design_size = [this] { return display_modes_.SwitchToDesignScreen(); },
       .screen_size =
           [this] {
             const platform::DisplayValues now = services_.display.CurrentValues();
             return app::ScreenSize{now.width, now.height};
           }});
  if (fit == app::ScreenFit::kTooSmallForSwitch) {
    display_modes_.RestoreEarlierMode();
    ui::MessageRequest message;
    message.kind = ui::MessageKind::kInformation;
    message.caption = app().title;
    message.text =
        "This program requires a screen resolution of at least 800x600 @ 16bit colour. "
        "Please update your display drivers.";
    app().ShowMessage(message);
    // The window is not closed from inside StartUp: the delay is started, and
    // CloseAfterDisplayWarning does the closing. The return also skips the window's bounds and its
    // double buffering.
    close_delay_.Start();
    return;
  }
  if (fit == app::ScreenFit::kScaled || fit == app::ScreenFit::kScaledForSwitch) {
    FillTheScreen(fit == app::ScreenFit::kScaledForSwitch);
  }

  // The bounds are 800x600 on an enlarged screen too, since the scaling is asked of the
  // application's video and not of the window.
  SetBounds({0, 0, 800, 600});
  // Every window is composed off-screen before it is shown, panels included.
  double_buffered = true;
}

void MenuWindow::FillTheScreen(bool instead_of_switch) {
  const platform::DisplayValues screen = services_.display.CurrentValues();
  // The result picks the message: success in place of a switch prints the first line, failure the
  // second, and success without a wanted switch none.
  const bool scaled = app().video().ScaleScreenFrom(800, 600);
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

// Puts the visit back to its beginning: no child program, no learner name, the first track and
// unswapped mouse buttons.
void MenuWindow::Activated() {
  child_running_ = false;
  learner_name_.clear();
  StartFirstTrack();
  SetMouseButtonsSwapped(false);
}

void MenuWindow::ShutDown() {
  // The flag lets the desktop be restored once, however often this is called.
  if (destroyed_) return;
  destroyed_ = true;
  SetMouseButtonsSwapped(false);
  services_.desktop.RestorePanels();
  display_modes_.RestoreEarlierMode();
}

void MenuWindow::CloseAfterDisplayWarning() {
  // Stopped before Close, so the delay that StartUp began cannot ask for the close again.
  close_delay_.Stop();
  Close();
}

void MenuWindow::SetMouseButtonsSwapped(bool swapped) {
  swapped ? services_.desktop.SwapMouseButtons() : services_.desktop.RestoreMouseButtons();
}

}  // namespace vonkel::menu
