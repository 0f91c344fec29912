// Start-up, activation and shutdown of the menu window.

#include "app/folders.h"
#include "app/screen_setting.h"
#include "learner/documents_folder.h"
#include "menu/menu_window.h"
#include "platform/package_path.h"
#include "ui/application.h"

namespace vonkel::menu {

void MenuWindow::StartUp() {
  volume_control_running_ = false;
  learner::SetConfiguredDocumentsFolder(settings_.register_folder);
  folders_.docfolder = learner::GetDocumentsFolder(services_.system);
  app::SetPackageFolders(folders_, app::AppFolderFrom(services_.system));

  taskbar_ = services_.desktop.FindTaskbarWindow();
  services_.desktop.ShowTaskbarWindow(taskbar_, false);

  display_modes_.settingsfolder = folders_.settingsfolder;
  if (app::SwitchesDisplay(settings_.screen,
                           [this] { return display_modes_.ReadDisplaySettingsFlag(); })) {
    if (!display_modes_.TrySetDisplayMode(800, 600, 32) &&
        !display_modes_.TrySetDisplayMode(800, 600, 16)) {
      display_modes_.RestoreDisplayMode();
      ui::MessageRequest message;
      message.kind = ui::MessageKind::kInformation;
      message.caption = app().title;
      message.text =
          "This program requires a screen resolution of at least 800x600 @ 16bit colour. "
          "Please update your display drivers.";
      app().ShowMessage(message);
      close_delay_.Start();
      return;
    }
  }

  SetBounds({0, 0, 800, 600});
  // Every window is composed off-screen before it is shown, panels included.
  double_buffered = true;
}

void MenuWindow::Activated() {
  child_running_ = false;
  learner_name_.clear();
  StartFirstTrack();
  SetMouseButtonsSwapped(false);
}

void MenuWindow::ShutDown() {
  if (destroyed_) return;
  destroyed_ = true;
  SetMouseButtonsSwapped(false);
  services_.desktop.ShowTaskbarWindow(taskbar_, true);
  display_modes_.RestoreDisplayMode();
}

void MenuWindow::CloseAfterDisplayWarning() {
  close_delay_.Stop();
  Close();
}

void MenuWindow::SetMouseButtonsSwapped(bool swapped) {
  services_.desktop.SetMouseButtonsSwapped(swapped);
}

}  // namespace vonkel::menu
