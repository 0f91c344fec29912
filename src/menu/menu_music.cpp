// The music operations of the menu window and what the music needs of it.

#include "menu/mainmenuunit_v2.h"
#include "ui/application.h"

namespace vonkel::menu {

void Tmenuform::StartFirstTrack() {
  if (!music_) {
    audio::MusicHost& host = *this;
    music_ = std::make_unique<audio::BackgroundMusic>(services_.music, musicfolder, host,
                                                      services_.random);
  }
  music_->StartFirstTrack();
}

void Tmenuform::PlayRandomMusic() {
  if (music_) music_->PlayRandomMusic();
}

void Tmenuform::PauseMusicForChild() {
  if (music_) music_->PauseMusicForChild();
}

void Tmenuform::ResumeMusicAfterChild() {
  if (music_) music_->ResumeMusicAfterChild();
}

bool Tmenuform::AskConfirmation(const std::string& text) {
  ui::MessageRequest request;
  request.kind = ui::MessageKind::kConfirmation;
  request.caption = app().title;
  request.text = text;
  request.buttons = ui::MessageButtons::kYesNo;
  return app().ShowMessage(request) == ui::MessageResult::kYes;
}

void Tmenuform::ShowInformation(const std::string& text) {
  ui::MessageRequest request;
  request.kind = ui::MessageKind::kInformation;
  request.caption = app().title;
  request.text = text;
  app().ShowMessage(request);
}

void Tmenuform::RequestClose() {
  // The close takes effect once the activation handler has finished its last step.
  app().Post([this] { Close(); });
}

}  // namespace vonkel::menu
