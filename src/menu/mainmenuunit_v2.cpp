#include "menu/mainmenuunit_v2.h"

#include "app/product.h"
#include "audio/play_cue.h"
#include "ui/application.h"

namespace vonkel::menu {

namespace {
// The size the window was designed at; start-up makes it 800 x 600.
constexpr ui::Rect kDesignBounds{0, 0, 790, 564};
}  // namespace

Tmenuform::Tmenuform(ui::Application& app, app::Services& services)
    : ui::Form(app, "menuform"),
      closetimer(app),
      startanimation(app),
      animatetimer(app),
      opendoorTimer(app),
      executetimer(app),
      displaymanager(
          services.display, "",
          [this](const std::string& text) {
            ui::MessageRequest warning;
            warning.kind = ui::MessageKind::kWarning;
            warning.caption = this->app().title;
            warning.text = text;
            this->app().ShowMessage(warning);
          },
          [&services] { services.desktop.HideTaskbarAgain(); }),
      sound(services.wave_output),
      AppExe(app, services.launcher),
      volstarter(app, services.launcher),
      services_(services) {
  SetCaption(app::kApplicationTitle);
  color = ui::kBlack;
  SetBounds(kDesignBounds);
  BuildControls();

  closetimer.SetInterval(2200);
  closetimer.on_timer = [this] { closetimerTimer(); };
  startanimation.SetInterval(1000);
  startanimation.on_timer = [this] { startanimationTimer(); };
  animatetimer.SetInterval(50);
  animatetimer.on_timer = [this] { animatetimerTimer(); };
  opendoorTimer.SetInterval(500);
  opendoorTimer.on_timer = [this] { opendoorTimerTimer(); };
  executetimer.SetInterval(500);
  executetimer.on_timer = [this] { executetimerTimer(); };
  AppExe.OnAfterStart = [this] { AppExeAfterStart(); };
  AppExe.OnFinished = [this] { AppExeFinished(); };
  AppExe.OnError = [this](const std::string&) { AppExeError(); };
  volstarter.OnFinished = [this] { volstarterFinished(); };
  // A volume control that cannot be started gives the menu back at once.
  volstarter.OnError = [this](const std::string&) { volstarterFinished(); };
  on_activate = [this] { FormActivate(); };
  on_deactivate = [this] { FormDeactivate(); };
  services_.music.on_notify = [this] {
    if (music_) music_->musicNotify();
  };

  // Ctrl+Alt+Z is held from the building of the window to its destruction.
  services_.desktop.GrabHotKey();
  // The intro waits one second from the creation of the window.
  startanimation.Start();
  this->app().Invoke([this] { FormCreate(); });
}

Tmenuform::~Tmenuform() {
  app().Invoke([this] { FormDestroy(); });
  // Destroying the player closes its file, which ends the music.
  services_.music.on_notify = nullptr;
  services_.music.Close();
  services_.desktop.ReleaseHotKey();
}

void Tmenuform::PlayCue(const std::string& path) {
  audio::PlayCue(sound, path, nullptr);
}

}  // namespace vonkel::menu
