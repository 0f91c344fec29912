// The screens of the menu window and the moves between them.

#include <exception>
#include <memory>

#include "farewell/farewell_window.h"
#include "learner/name_entry_window.h"
#include "menu/menu_window.h"
#include "platform/package_path.h"
#include "ui/application.h"

namespace vonkel::menu {

namespace {
// The intro figure walks left 20 pixels a tick until its left edge is at -80 or beyond.
constexpr int kWalkStep = 20;
constexpr int kWalkEnd = -80;
}  // namespace

void MenuWindow::StartWalking() {
  intro_delay_.Stop();
  background_->Show();
  walking_figure_->Show();
  walk_timer_.Start();
}

void MenuWindow::WalkStep() {
  if (walking_figure_->bounds().left > kWalkEnd) {
    walking_figure_->SetLeft(walking_figure_->bounds().left - kWalkStep);
    return;
  }
  walk_timer_.Stop();
  walking_figure_->Hide();
  PlayCue(folders_.sound_effects_folder + "door.wav");
  door_delay_.Start();
}

void MenuWindow::OpenDoor() {
  door_delay_.Stop();
  background_->CopyPictureFrom(*open_door_picture_);
  ShowDoorButtons();
  ShowVolumeButton();
  // A language fixed by the configuration is chosen as soon as the door has opened.
  if (FixedLanguage() == 'A') {
    app().Post([this] { RightArrowClicked(); });
  } else if (FixedLanguage() == 'E') {
    app().Post([this] { LeftArrowClicked(); });
  }
}

void MenuWindow::ShowDoorButtons() {
  sign_panel_->Show();
  exit_panel_->Show();
  if (settings_.report_button) door_report_panel_->Show();
  // With a fixed language the sign shows its arrow lit, and the other arrow cannot be chosen.
  if (const char fixed = FixedLanguage(); fixed != 0) {
    right_arrow_glow_->SetVisible(fixed == 'A');
    left_arrow_glow_->SetVisible(fixed == 'E');
    right_arrow_->SetVisible(fixed == 'A');
    left_arrow_->SetVisible(fixed == 'E');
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

void MenuWindow::ShowVolumeButton() {
  volume_button_->Show();
}

void MenuWindow::PointerOverRightArrow() {
  if (FixedLanguage() != 0) return;
  right_arrow_glow_->Show();
  left_arrow_glow_->Hide();
}

void MenuWindow::PointerOverLeftArrow() {
  if (FixedLanguage() != 0) return;
  right_arrow_glow_->Hide();
  left_arrow_glow_->Show();
}

void MenuWindow::PointerOverBackground() {
  if (FixedLanguage() != 0) return;
  right_arrow_glow_->Hide();
  left_arrow_glow_->Hide();
}

void MenuWindow::RightArrowClicked() {
  ChooseLanguage('A', "Sounds-afr\\", afrikaans_tiles_, english_tiles_);
}

void MenuWindow::LeftArrowClicked() {
  ChooseLanguage('E', "Sounds-eng\\", english_tiles_, afrikaans_tiles_);
}

void MenuWindow::ChooseLanguage(char chosen, const char* voice, ui::Picture* shown,
                                ui::Picture* hidden) {
  volume_button_->Hide();
  PlayCue(folders_.sound_effects_folder + "language.wav");
  folders_.voice_folder = folders_.package_folder + platform::NativeName(voice);
  walk_timer_.Stop();
  walking_figure_->Hide();
  sign_panel_->Hide();
  exit_panel_->Hide();
  door_report_panel_->Hide();
  background_->CopyPictureFrom(*wall_picture_);
  shown->Show();
  hidden->Hide();
  back_button_panel_->Show();
  if (settings_.report_button) activity_report_panel_->Show();
  language_ = chosen;
  RunNameEntry();
  tiles_panel_->Show();
}

void MenuWindow::RunNameEntry() {
  learner::MenuLink link{language_, folders_.voice_folder, learner_name_};
  auto window = std::make_unique<learner::NameEntryWindow>(app(), link, services_.wave_output,
                                                           services_.desktop);
  window->SetFormBounds({0, 0, 800, 600});
  window->double_buffered = true;
  window->ShowModal();
}

void MenuWindow::PointerOverTile(int tile) {
  // Exactly that tile's highlight shows, and it stays when the pointer leaves the tiles.
  for (int t = 1; t <= 6; ++t) tile_highlight_[t]->SetVisible(t == tile);
}

void MenuWindow::BackButtonClicked() {
  if (child_running_) return;
  PlayCue(folders_.sound_effects_folder + "exit.wav");
  back_button_panel_->Hide();
  activity_report_panel_->Hide();
  tiles_panel_->Hide();
  background_->CopyPictureFrom(*open_door_picture_);
  ShowDoorButtons();
  volume_button_->Show();
}

void MenuWindow::ExitButtonClicked() {
  if (language_ == 'A') {
    PlayCue(folders_.package_folder + platform::NativeName("sounds-afr\\m2.wav"));
  } else {
    language_ = 'E';
    PlayCue(folders_.package_folder + platform::NativeName("sounds-eng\\m2.wav"));
  }
  Hide();
  RunFarewell();
  Close();
}

void MenuWindow::RunFarewell() {
  auto window =
      std::make_unique<farewell::FarewellWindow>(app(), folders_.package_folder, language_);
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

void MenuWindow::Deactivated() {
  walk_timer_.Stop();
}

}  // namespace vonkel::menu
