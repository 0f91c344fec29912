#include "menu/menu_music.h"

#include <utility>

#include "ui/application.h"

namespace vonkel::menu {

MenuMusic::MenuMusic(ui::Application& app, app::Services& services, const app::Settings& settings,
                     std::function<void()> close_menu)
    : app_(app), services_(services), settings_(settings), close_menu_(std::move(close_menu)) {
  services_.music.on_track_end = [this](platform::TrackEnd end) {
    if (music_) music_->TrackEnded(end);
  };
}

MenuMusic::~MenuMusic() {
  // Destroying the player closes its file, which ends the music.
  services_.music.on_track_end = nullptr;
  services_.music.Close();
}

void MenuMusic::StartFirstTrack(const std::string& music_folder) {
  // With the music turned off no track is ever opened, so nothing is paused or resumed either.
  if (!settings_.music) return;
  if (!music_) {
    services_.music.SetVolume(settings_.music_volume);
    audio::MusicHost& host = *this;
    music_ = std::make_unique<audio::BackgroundMusic>(services_.music, music_folder, host,
                                                      services_.random);
  }
  music_->StartFirstTrack();
}

void MenuMusic::PauseForChild() {
  if (music_) music_->PauseMusicForChild();
}

void MenuMusic::HoldForReport() {
  if (music_) music_->HoldBack();
}

void MenuMusic::ResumeAfterChild() {
  if (music_) music_->ResumeMusicAfterChild();
}

bool MenuMusic::held_back() const {
  return music_ != nullptr && music_->held_back();
}

bool MenuMusic::AskConfirmation(const std::string& text) {
  ui::MessageRequest request;
  request.kind = ui::MessageKind::kConfirmation;
  request.caption = app_.title;
  request.text = text;
  request.buttons = ui::MessageButtons::kYesNo;
  // The music's question deletes the package's files on Yes: a child's stray Enter keeps them.
  request.default_button = 1;
  return app_.ShowMessage(request) == ui::MessageResult::kYes;
}

void MenuMusic::ShowInformation(const std::string& text) {
  ui::MessageRequest request;
  request.kind = ui::MessageKind::kInformation;
  request.caption = app_.title;
  request.text = text;
  app_.ShowMessage(request);
}

void MenuMusic::RequestClose() {
  // The close takes effect once the activation handler has finished its last step.
  app_.Post([this] { close_menu_(); });
}

}  // namespace vonkel::menu
