#include "menu/menu_window.h"

#include "app/product.h"
#include "audio/play_cue.h"
#include "ui/application.h"

namespace vonkel::menu {

namespace {
// The size the window was designed at; start-up makes it 800 x 600.
constexpr ui::Rect kDesignBounds{0, 0, 790, 564};
}  // namespace

MenuWindow::MenuWindow(ui::Application& app, app::Services& services, const app::Settings& settings)
    : ui::Form(app, "menu_window"),
      services_(services),
      settings_(settings),
      close_delay_(app),
      intro_delay_(app),
      walk_timer_(app),
      door_delay_(app),
      launch_delay_(app),
      display_modes_(services.display,
                     [this](const std::string& text) {
                       ui::MessageRequest warning;
                       warning.kind = ui::MessageKind::kWarning;
                       warning.caption = this->app().title;
                       warning.text = text;
                       this->app().ShowMessage(warning);
                     }),
      cue_player_(services.wave_output),
      child_starter_(app, services.launcher),
      volume_control_starter_(app, services.launcher) {
  SetCaption(app::kApplicationTitle);
  color = ui::kBlack;
  SetBounds(kDesignBounds);
  BuildControls();

  close_delay_.SetInterval(2200);
  close_delay_.on_timer = [this] { CloseAfterDisplayWarning(); };
  intro_delay_.SetInterval(1000);
  intro_delay_.on_timer = [this] { StartWalking(); };
  walk_timer_.SetInterval(50);
  walk_timer_.on_timer = [this] { WalkStep(); };
  door_delay_.SetInterval(500);
  door_delay_.on_timer = [this] { OpenDoor(); };
  launch_delay_.SetInterval(500);
  launch_delay_.on_timer = [this] { LaunchDelayElapsed(); };
  child_starter_.on_started = [this] { ChildStarted(); };
  child_starter_.on_ended = [this] { ChildEnded(); };
  child_starter_.on_start_failed = [this](const std::string&) { ChildFailedToStart(); };
  volume_control_starter_.on_ended = [this] { VolumeControlEnded(); };
  // A volume control that cannot be started gives the menu back at once.
  volume_control_starter_.on_start_failed = [this](const std::string&) { VolumeControlEnded(); };
  on_activate = [this] { Activated(); };
  on_deactivate = [this] { Deactivated(); };
  services_.music.on_track_end = [this](platform::TrackEnd end) {
    if (music_) music_->TrackEnded(end);
  };

  if (settings_.teacher_exit_key) {
    teacher_exit_ = std::make_unique<app::TeacherExitWatch>(
        app, *settings_.teacher_exit_key, app::kTeacherExitHoldMs, [this] { TeacherExitHeld(); });
    app.on_key_event = [this](const platform::Event& event) { teacher_exit_->Observe(event); };
  }

  // Ctrl+Alt+Z is held from the building of the window to its destruction.
  services_.desktop.GrabHotKey();
  // The intro waits one second from the creation of the window.
  intro_delay_.Start();
  this->app().Invoke([this] { StartUp(); });
}

MenuWindow::~MenuWindow() {
  if (teacher_exit_) app().on_key_event = nullptr;
  app().Invoke([this] { ShutDown(); });
  // Destroying the player closes its file, which ends the music.
  services_.music.on_track_end = nullptr;
  services_.music.Close();
  services_.desktop.ReleaseHotKey();
}

MenuWindow::View MenuWindow::view() const {
  View view;
  view.language = language_;
  view.learner_name = learner_name_;
  view.voice_folder = folders_.voice_folder;
  view.child_running = child_running_;
  view.volume_control_running = volume_control_running_;
  view.music_resumes_after_child = music_resumes_after_child();
  view.figure_walking = walk_timer_.enabled();
  view.door_opening = door_delay_.enabled();
  return view;
}

void MenuWindow::TeacherExitHeld() {
  // Closed as the system's requests close it, whichever window is up, so every desktop change
  // is undone on the way out.
  ended_by_teacher_ = true;
  app().RequestMainFormClose();
}

void MenuWindow::PlayCue(const std::string& path) {
  audio::PlayCue(cue_player_, path, nullptr);
}

}  // namespace vonkel::menu
