/*
 * Builds the main window, ties its parts and controls together with callbacks, and gives the
 * desktop back on destruction. The constructor shows the closed door, starts the intro and has
 * StartUp find the folders and take over the desktop; if the take-over does not succeed, a timer
 * closes the window. After that, the handlers set by AttachHandlers lead clicks and pointer moves
 * to the screens and the child programs. These share visit_ and folders_, which the window owns.
 */
#include "menu/menu_window.h"

#include "app/product.h"
#include "audio/play_cue.h"
#include "learner/documents_folder.h"
#include "ui/application.h"

namespace vonkel::menu {

namespace {
// The size the window was designed at; start-up makes it 800 x 600.
constexpr ui::Rect kDesignBounds{0, 0, 790, 564};
constexpr int kCloseAfterWarningMs = 2200;
}  // namespace

// The parts get settings_, the window's own copy, because the default argument is a temporary that
// is gone once construction ends. Members are built in the header's order, so visit_, folders_ and
// music_ must stay declared before programs_, which is handed all three.
MenuWindow::MenuWindow(ui::Application& app, app::Services& services, const app::Settings& settings)
    : ui::Form(app, "menu_window"),
      services_(services),
      settings_(settings),
      controls_(BuildMenuControls(*this)),
      cue_player_(services.wave_output),
      close_delay_(app),
      desktop_(app, services, settings_),
      screens_(*this, settings_.report_button,
               [this](const std::string& cue) { PlayCue(folders_.sound_effects_folder + cue); }),
      intro_(app, screens_, *controls_.walking_figure, [this] { DoorOpened(); }),
      music_(app, services, settings_, [this] { Close(); }),
      programs_(app, services, visit_, folders_, music_,
                {.child_started = [this] { ChildStarted(); },
                 .child_ended = [this] { ChildEnded(); },
                 .volume_control_starting =
                     [this] {
                       Minimize();
                       visit_.volume_control_running = true;
                     },
                 .volume_control_ended = [this] { VolumeControlEnded(); }}) {
  SetCaption(app::kApplicationTitle);
  color = ui::kBlack;
  SetBounds(kDesignBounds);
  AttachHandlers();
  screens_.Show(MenuScreen::kClosedDoor);

  // Only the interval is set here; StartUp starts the timer when the take-over fails.
  close_delay_.SetInterval(kCloseAfterWarningMs);
  close_delay_.on_timer = [this] { CloseAfterDisplayWarning(); };
  on_activate = [this] { Activated(); };
  on_deactivate = [this] { intro_.StopWalking(); };

  if (settings_.teacher_exit_key) {
    teacher_exit_ = std::make_unique<app::TeacherExitWatch>(
        app, *settings_.teacher_exit_key, app::kTeacherExitHoldMs, [this] { TeacherExitHeld(); });
    // The handler dereferences teacher_exit_ on every key event, so the watch is created first.
    app.on_key_event = [this](const platform::Event& event) { teacher_exit_->Observe(event); };
  }

  // The intro waits one second from the creation of the window.
  intro_.Start();
  this->app().Invoke([this] { StartUp(); });
}

// The key handler captures this window, so it is unhooked before the members go. The desktop is
// given back here, while desktop_ still exists.
MenuWindow::~MenuWindow() {
  if (teacher_exit_) app().on_key_event = nullptr;
  app().Invoke([this] { desktop_.GiveBack(); });
}

void MenuWindow::AttachHandlers() {
  MenuControls& c = controls_;
  c.background->on_mouse_move = [this](int, int) { LightArrow(nullptr); };
  c.volume_button->on_click = [this] { programs_.StartVolumeControl(); };
  // Tiles count from 1. Each handler captures t by value, since the loop variable is gone when a
  // click arrives.
  for (int t = 1; t <= kTileCount; ++t) {
    // Exactly that tile's highlight shows, and it stays when the pointer leaves the tiles.
    c.tile_area[t]->on_mouse_move = [this, t](int, int) {
      for (int other = 1; other <= kTileCount; ++other) {
        controls_.tile_highlight[other]->SetVisible(other == t);
      }
    };
    c.tile_area[t]->on_click = [this, t] { programs_.StartActivityOfTile(t); };
    c.tile_area[t]->on_double_click = [this, t] { programs_.StartActivityOfTile(t); };
  }
  c.right_arrow->on_mouse_move = [this](int, int) { LightArrow(controls_.right_arrow_glow); };
  c.right_arrow->on_click = [this] { ChooseLanguage('A'); };
  c.right_arrow->on_double_click = [this] { ChooseLanguage('A'); };
  c.left_arrow->on_mouse_move = [this](int, int) { LightArrow(controls_.left_arrow_glow); };
  c.left_arrow->on_click = [this] { ChooseLanguage('E'); };
  c.left_arrow->on_double_click = [this] { ChooseLanguage('E'); };
  c.back_button->on_click = [this] { BackButtonClicked(); };
  c.activity_report_button->on_click = [this] { ReportButtonClicked(); };
  c.door_report_button->on_click = [this] { ReportButtonClicked(); };
  c.exit_button->on_click = [this] { ExitButtonClicked(); };
}

// Returns copies, so a View does not follow later changes. What visit_ does not hold is asked of
// the music, the intro and the screens.
MenuWindow::View MenuWindow::view() const {
  View view;
  view.language = visit_.language;
  view.learner_name = visit_.learner_name;
  view.voice_folder = folders_.voice_folder;
  view.child_running = visit_.child_running;
  view.volume_control_running = visit_.volume_control_running;
  view.music_resumes_after_child = music_.held_back();
  view.figure_walking = intro_.walking();
  view.door_opening = intro_.door_opening();
  view.screen = screens_.shown();
  return view;
}

// The configured documents folder is set before the documents folder is looked up. After a failed
// take-over the window keeps its design size until the timer closes it, 2200 ms later.
void MenuWindow::StartUp() {
  visit_.volume_control_running = false;
  learner::SetConfiguredDocumentsFolder(settings_.register_folder);
  folders_.documents_folder = learner::GetDocumentsFolder(services_.system);
  app::SetPackageFolders(folders_, app::PackageFolderFrom(services_.system));
  if (!desktop_.TakeOver(folders_.settings_folder)) {
    close_delay_.Start();
    return;
  }
  SetBounds({0, 0, 800, 600});
  // Every window is composed off-screen before it is shown, panels included.
  double_buffered = true;
}

// Clears the child flag and the learner's name but keeps the chosen language.
void MenuWindow::Activated() {
  visit_.child_running = false;
  visit_.learner_name.clear();
  music_.StartFirstTrack(folders_.music_folder);
  desktop_.RestoreMouseButtons();
}

void MenuWindow::CloseAfterDisplayWarning() {
  close_delay_.Stop();
  Close();
}

void MenuWindow::TeacherExitHeld() {
  // Closed as the system's requests close it, whichever window is up, so every desktop change
  // is undone on the way out.
  ended_by_teacher_ = true;
  // The flag is already set here, so whatever the close request runs sees ended_by_teacher() as
  // true.
  app().RequestMainFormClose();
}

// Takes a complete path; the screens' callback in the constructor puts the sound-effects folder in
// front of its cue names.
void MenuWindow::PlayCue(const std::string& path) {
  audio::PlayCue(cue_player_, path, nullptr);
}

}  // namespace vonkel::menu
