// Start-up, activation and shutdown of the menu window.

#include "app/file_names.h"
#include "app/folders.h"
#include "menu/mainmenuunit_v2.h"
#include "ui/application.h"

namespace vonkel::menu {

void Tmenuform::FormCreate() {
  volumebusy = false;
  docfolder = app::GetDocumentsFolder(services_.system);
  app::SetPackageFolders(folders, app::AppFolderFrom(services_.system));

  // Kept in a member because FormDestroy needs the same window to show the taskbar again.
  taskbarwindow = services_.desktop.FindTaskbarWindow();
  services_.desktop.ShowTaskbarWindow(taskbarwindow, false);

  // Must come before the flag is read, since the settings file is looked for in this folder.
  displaymanager.settingsfolder = settingsfolder;
  if (displaymanager.ReadDisplaySettingsFlag()) {
    // The 16-bit mode is tried only when the 32-bit one fails; the warning needs both to fail.
    if (!displaymanager.TrySetDisplayMode(800, 600, 32) &&
        !displaymanager.TrySetDisplayMode(800, 600, 16)) {
      displaymanager.RestoreDisplayMode();
      ui::MessageRequest message;
      message.kind = ui::MessageKind::kInformation;
      message.caption = app().title;
      message.text =
          "This program requires a screen resolution of at least 800x600 @ 16bit colour. "
          "Please update your display drivers.";
      app().ShowMessage(message);
      // The window is closed from the timer's tick, not from inside start-up; returning here
      // leaves the window's bounds unset.
      closetimer.Start();
      return;
    }
  }

  SetBounds({0, 0, 800, 600});
  // Every window is composed off-screen before it is shown, panels included.
  double_buffered = true;
}

void Tmenuform::FormActivate() {
  childbusy = false;
  learnername.clear();
  StartFirstTrack();
  SetMouseButtonsSwapped(false);
}

void Tmenuform::FormDestroy() {
  // The desktop is put back once only, however often this handler is called.
  if (destroyed_) return;
  destroyed_ = true;
  SetMouseButtonsSwapped(false);
  services_.desktop.ShowTaskbarWindow(taskbarwindow, true);
  displaymanager.RestoreDisplayMode();
}

void Tmenuform::closetimerTimer() {
  // Stopped before closing, so that no further tick calls Close again.
  closetimer.Stop();
  Close();
}

void Tmenuform::SetMouseButtonsSwapped(bool swapped) {
  services_.desktop.SetMouseButtonsSwapped(swapped);
}

}  // namespace vonkel::menu
