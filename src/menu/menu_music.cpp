// The music operations of the menu window and what the music needs of it.

#include "menu/menu_window.h"
#include "ui/application.h"

namespace vonkel::menu {

void MenuWindow::StartFirstTrack() {
  // With the music turned off no track is ever opened, so nothing is paused or resumed either.
  if (!settings_.music) return;
  if (!music_) {
    services_.music.SetVolume(settings_.music_volume);
    audio::MusicHost& host = *this;
    music_ = std::make_unique<audio::BackgroundMusic>(services_.music, folders_.music_folder, host,
                                                      services_.random);
  }
  music_->StartFirstTrack();
}

bool MenuWindow::music_resumes_after_child() const {
  return music_ != nullptr && music_->held_back();
}

void MenuWindow::PauseMusicForChild() {
  if (music_) music_->PauseMusicForChild();
}

void MenuWindow::ResumeMusicAfterChild() {
  if (music_) music_->ResumeMusicAfterChild();
}

bool MenuWindow::AskConfirmation(const std::string& text) {
  ui::MessageRequest request;
  request.kind = ui::MessageKind::kConfirmation;
  request.caption = app().title;
  request.text = text;
  request.buttons = ui::MessageButtons::kYesNo;
  // The music's question deletes the package's files on Yes: a child's stray Enter keeps them.
  request.default_button = 1;
  return app().ShowMessage(request) == ui::MessageResult::kYes;
}

void MenuWindow::ShowInformation(const std::string& text) {
  ui::MessageRequest request;
  request.kind = ui::MessageKind::kInformation;
  request.caption = app().title;
  request.text = text;
  app().ShowMessage(request);
}

void MenuWindow::RequestClose() {
  // The close takes effect once the activation handler has finished its last step.
  app().Post([this] { Close(); });
}

}  // namespace vonkel::menu
