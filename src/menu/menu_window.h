#pragma once
// The menu window: the program's main window, built from layered pictures. It owns the visit's
// state and wires the parts that do the work: the screens, the intro, the child programs, the
// music and the desktop take-over.

#include <memory>
#include <string>

#include "app/folders.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/teacher_exit_watch.h"
#include "audio/wave_player.h"
#include "menu/menu_controls.h"
#include "menu/menu_desktop.h"
#include "menu/menu_intro.h"
#include "menu/menu_launching.h"
#include "menu/menu_music.h"
#include "menu/menu_screen_shower.h"
#include "menu/visit_state.h"
#include "ui/form.h"
#include "ui/timer.h"

namespace vonkel::menu {

class MenuWindow : public ui::Form {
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
    MenuScreen screen = MenuScreen::kClosedDoor;
  };
  View view() const;

 private:
  void AttachHandlers();
  void StartUp();
  void Activated();
  void CloseAfterDisplayWarning();

  // The door, the language arrows and their glow.
  void DoorOpened();
  // Lights `glow` (or neither arrow's, for nullptr) as the pointer moves, unless the language
  // is fixed.
  void LightArrow(ui::Picture* glow);
  void ChooseLanguage(char chosen);
  // 'A' or 'E' when the configuration fixes the language, 0 when the child chooses it.
  char FixedLanguage() const;
  // Opens the name-entry window modally and frees it when it closes.
  void RunNameEntry();
  void BackButtonClicked();
  void ExitButtonClicked();
  // Opens the farewell window modally and frees it when it closes.
  void RunFarewell();
  void ReportButtonClicked();

  // What the child programs tell.
  void ChildStarted();
  void ChildEnded();
  void VolumeControlEnded();
  // Brings the minimised window back and paints it at once.
  void RestoreAndRepaint();

  void TeacherExitHeld();
  void PlayCue(const std::string& path);

  app::Services& services_;
  const app::Settings settings_;
  app::Folders folders_;
  VisitState visit_;

  MenuControls controls_;
  audio::WavePlayer cue_player_;
  ui::Timer close_delay_;
  MenuDesktop desktop_;
  ScreenShower screens_;
  IntroAnimation intro_;
  MenuMusic music_;
  ChildPrograms programs_;
  std::unique_ptr<app::TeacherExitWatch> teacher_exit_;
  bool ended_by_teacher_ = false;
};

}  // namespace vonkel::menu
