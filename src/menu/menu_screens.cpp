// The moves between the menu's screens: the door, the language choice with the name screen,
// back, and the exit with the farewell.

#include <exception>
#include <memory>

#include "farewell/farewell_window.h"
#include "learner/name_entry_window.h"
#include "menu/menu_window.h"
#include "platform/package_path.h"
#include "ui/application.h"

namespace vonkel::menu {

void MenuWindow::DoorOpened() {
  screens_.Show(DoorScreen(FixedLanguage()));
  // A language fixed by the configuration is chosen as soon as the door has opened.
  if (const char fixed = FixedLanguage(); fixed != 0) {
    app().Post([this, fixed] { ChooseLanguage(fixed); });
  }
}

char MenuWindow::FixedLanguage() const {
  switch (settings_.language) {
    case app::LanguageSetting::kAfrikaans:
      return 'A';
    case app::LanguageSetting::kEnglish:
      return 'E';
    case app::LanguageSetting::kAsk:
      break;
  }
  return 0;
}

void MenuWindow::LightArrow(ui::Picture* glow) {
  // With a fixed language its arrow stays lit, as the door screen showed it.
  if (FixedLanguage() != 0) return;
  controls_.right_arrow_glow->SetVisible(glow == controls_.right_arrow_glow);
  controls_.left_arrow_glow->SetVisible(glow == controls_.left_arrow_glow);
}

void MenuWindow::ChooseLanguage(char chosen) {
  folders_.voice_folder = folders_.package_folder +
                          platform::NativeName(chosen == 'A' ? "Sounds-afr\\" : "Sounds-eng\\");
  intro_.StopWalking();
  visit_.language = chosen;
  screens_.Show(NameEntryScreen(chosen));
  RunNameEntry();
  screens_.Show(ActivitiesScreen(chosen));
}

void MenuWindow::RunNameEntry() {
  auto window = std::make_unique<learner::NameEntryWindow>(
      app(), learner::NameEntrySetup{visit_.language, folders_.voice_folder, visit_.learner_name},
      services_.wave_output, services_.desktop);
  window->on_name_accepted = [this](const std::string& name) { visit_.learner_name = name; };
  window->SetFormBounds({0, 0, 800, 600});
  window->double_buffered = true;
  window->ShowModal();
}

void MenuWindow::BackButtonClicked() {
  if (visit_.child_running) return;
  PlayCue(folders_.sound_effects_folder + "exit.wav");
  screens_.Show(DoorScreen(FixedLanguage()));
}

void MenuWindow::ExitButtonClicked() {
  if (visit_.language == 'A') {
    PlayCue(folders_.package_folder + platform::NativeName("sounds-afr\\m2.wav"));
  } else {
    visit_.language = 'E';
    PlayCue(folders_.package_folder + platform::NativeName("sounds-eng\\m2.wav"));
  }
  Hide();
  RunFarewell();
  Close();
}

void MenuWindow::RunFarewell() {
  auto window =
      std::make_unique<farewell::FarewellWindow>(app(), folders_.package_folder, visit_.language);
  window->double_buffered = true;
  window->SetFormBounds({0, 0, 800, 600});
  try {
    window->LoadFarewellPictures();
  } catch (const std::exception& error) {
    // A farewell picture that cannot be read: say which, then end as usual, so the desktop
    // is given back and the program is never left running without a window.
    app().ShowError(error.what());
    return;
  }
  window->ShowModal();
}

// Both report buttons, on the door screen and on the activity screen.
void MenuWindow::ReportButtonClicked() {
  if (visit_.child_running) return;
  // Loaded without looking first: a missing cue ends the click with the file-open error.
  cue_player_.LoadFromFile(platform::ResolveCase(folders_.sound_effects_folder + "report.wav"));
  cue_player_.Play();
  programs_.StartReport();
}

void MenuWindow::ChildStarted() {
  visit_.child_running = true;
  Minimize();
}

void MenuWindow::ChildEnded() {
  visit_.child_running = false;
  RestoreAndRepaint();
}

void MenuWindow::VolumeControlEnded() {
  visit_.volume_control_running = false;
  RestoreAndRepaint();
}

void MenuWindow::RestoreAndRepaint() {
  Restore();
  InvalidateAll();
  PaintDirty();
}

}  // namespace vonkel::menu
