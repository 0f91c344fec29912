#pragma once
// The menu window: the program's main window, built from layered pictures, and the owner of all
// state of a run.

#include <memory>
#include <string>

#include "app/display_mode_manager.h"
#include "app/folders.h"
#include "app/program_starter.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/teacher_exit_watch.h"
#include "audio/background_music.h"
#include "audio/wave_player.h"
#include "platform/desktop.h"
#include "ui/fading_button.h"
#include "ui/form.h"
#include "ui/panel.h"
#include "ui/picture.h"
#include "ui/timer.h"

namespace vonkel::menu {

// The built-in picture that fills the first screen: the closed door.
inline constexpr const char* kFirstScreenArtwork = "menu_door_closed";

class MenuWindow : public ui::Form, private audio::MusicHost {
 public:
  MenuWindow(ui::Application& app, app::Services& services, const app::Settings& settings = {});
  ~MenuWindow() override;

  // True once the teacher's exit key has ended the menu (rather than a child's exit).
  bool ended_by_teacher() const { return ended_by_teacher_; }

  // A read-only look at the state the screens share, for tests and diagnostics. The controls
  // are found by name through components() and FindComponent().
  struct View {
    char language = 0;  // 'A', 'E', or 0 before the first choice
    std::string learner_name;
    std::string voice_folder;
    bool child_running = false;
    bool volume_control_running = false;
    bool music_resumes_after_child = false;
    bool figure_walking = false;
    bool door_opening = false;
  };
  View view() const;

 private:
  // Start-up and shutdown.
  void StartUp();
  // Has every window enlarged to fill a screen larger than the pictures.
  void FillTheScreen(bool instead_of_switch);
  void Activated();
  void ShutDown();
  void CloseAfterDisplayWarning();
  // Swaps or restores the primary mouse button for the whole desktop.
  void SetMouseButtonsSwapped(bool swapped);

  // The intro.
  void StartWalking();
  void WalkStep();
  void OpenDoor();
  void ShowVolumeButton();
  // The arrow glow.
  void PointerOverRightArrow();
  void PointerOverLeftArrow();
  void PointerOverBackground();
  // The language choice, with what differs between the two arrows.
  void RightArrowClicked();
  void LeftArrowClicked();
  void ChooseLanguage(char chosen, const char* voice, ui::Picture* shown, ui::Picture* hidden);
  // 'A' or 'E' when the configuration fixes the language, 0 when the child chooses it.
  char FixedLanguage() const;
  // The door screen's buttons, and the sign with only the fixed language's arrow, if any.
  void ShowDoorButtons();
  void TeacherExitHeld();
  // Opens the name-entry window modally and frees it when it closes.
  void RunNameEntry();
  // The tile highlight, shared by the six tiles.
  void PointerOverTile(int tile);
  // Back and exit.
  void BackButtonClicked();
  void ExitButtonClicked();
  // Opens the farewell window modally and frees it when it closes.
  void RunFarewell();
  void Deactivated();

  // Starting activities and reports.
  void TileClicked(int tile);
  void LaunchDelayElapsed();
  void LaunchActivity(const std::string& relative_path);
  void ReportButtonClicked();
  void ChildStarted();
  void ChildEnded();
  void ChildFailedToStart();
  // Brings the minimised window back and paints it at once.
  void RestoreAndRepaint();
  // The volume control.
  void VolumeButtonClicked();
  void VolumeControlEnded();

  // Music operations of the window.
  void StartFirstTrack();
  void PauseMusicForChild();
  void ResumeMusicAfterChild();
  bool music_resumes_after_child() const;

  void PlayCue(const std::string& path);
  void BuildControls();

  // MusicHost
  bool AskConfirmation(const std::string& text) override;
  void ShowInformation(const std::string& text) override;
  void RequestClose() override;

  app::Services& services_;
  const app::Settings settings_;
  app::Folders folders_;

  // Shared state of the screens.
  char language_ = 0;
  std::string learner_name_;
  bool child_running_ = false;
  bool volume_control_running_ = false;
  std::string pending_activity_;

  // Controls, bottom to top.
  ui::Picture* background_ = nullptr;
  ui::Picture* walking_figure_ = nullptr;
  ui::Picture* open_door_picture_ = nullptr;
  ui::Picture* wall_picture_ = nullptr;
  ui::Picture* volume_button_ = nullptr;
  ui::Panel* tiles_panel_ = nullptr;
  ui::Picture* afrikaans_tiles_ = nullptr;
  ui::Picture* english_tiles_ = nullptr;
  // Indexed by tile, 1 to 6; index 0 is unused.
  ui::Picture* tile_highlight_[7] = {};
  ui::Picture* tile_area_[7] = {};
  ui::Panel* sign_panel_ = nullptr;
  ui::Picture* sign_ = nullptr;
  ui::Picture* left_arrow_glow_ = nullptr;
  ui::Picture* right_arrow_glow_ = nullptr;
  ui::Picture* right_arrow_ = nullptr;
  ui::Picture* left_arrow_ = nullptr;
  ui::Panel* back_button_panel_ = nullptr;
  ui::FadingButton* back_button_ = nullptr;
  ui::Panel* activity_report_panel_ = nullptr;
  ui::FadingButton* activity_report_button_ = nullptr;
  ui::Panel* door_report_panel_ = nullptr;
  ui::FadingButton* door_report_button_ = nullptr;
  ui::Panel* exit_panel_ = nullptr;
  ui::FadingButton* exit_button_ = nullptr;

  // Timers and players.
  ui::Timer close_delay_;
  ui::Timer intro_delay_;
  ui::ThreadedTimer walk_timer_;
  ui::Timer door_delay_;
  ui::ThreadedTimer launch_delay_;
  // The display bookkeeping: start and end values, the mode list and the saved mode.
  app::DisplayModeManager display_modes_;
  audio::WavePlayer cue_player_;
  app::ProgramStarter child_starter_;
  app::ProgramStarter volume_control_starter_;
  std::unique_ptr<audio::BackgroundMusic> music_;
  std::unique_ptr<app::TeacherExitWatch> teacher_exit_;
  bool ended_by_teacher_ = false;
  bool destroyed_ = false;
};

}  // namespace vonkel::menu
