#pragma once
// The menu's background music: made when the window first shows, held back while a child
// program runs, and the message boxes and close the music asks of the menu.

#include <functional>
#include <memory>
#include <string>

#include "app/services.h"
#include "app/settings.h"
#include "audio/background_music.h"

namespace vonkel::ui {
class Application;
}

namespace vonkel::menu {

class MenuMusic : private audio::MusicHost {
 public:
  // `close_menu` closes the menu window once the current handler is done.
  MenuMusic(ui::Application& app, app::Services& services, const app::Settings& settings,
            std::function<void()> close_menu);
  // Ends the music: the device's notices stop and its file is closed.
  ~MenuMusic() override;
  MenuMusic(const MenuMusic&) = delete;
  MenuMusic& operator=(const MenuMusic&) = delete;

  // Starts the first track from `music_folder` (ends with the separator), unless the
  // configuration turns the music off.
  void StartFirstTrack(const std::string& music_folder);
  // Before an activity program starts: stops the music, to be resumed after it.
  void PauseForChild();
  // A report program holds the music back without stopping the track.
  void HoldForReport();
  // After a child program ended: a fresh track when the music was held back.
  void ResumeAfterChild();
  // True while the music waits for a child program to end.
  bool held_back() const;

 private:
  // MusicHost
  bool AskConfirmation(const std::string& text) override;
  void ShowInformation(const std::string& text) override;
  void RequestClose() override;

  ui::Application& app_;
  app::Services& services_;
  const app::Settings& settings_;
  std::function<void()> close_menu_;
  std::unique_ptr<audio::BackgroundMusic> music_;
};

}  // namespace vonkel::menu
