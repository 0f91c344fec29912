#pragma once
// The menu window: the program's main window, built from layered pictures, and the owner of all
// state of a run.

#include <memory>
#include <string>

#include "app/display_mode_manager.h"
#include "app/folders.h"
#include "app/program_starter.h"
#include "app/services.h"
#include "audio/background_music.h"
#include "audio/wave_player.h"
#include "platform/desktop.h"
#include "ui/form.h"
#include "ui/morph_button.h"
#include "ui/panel.h"
#include "ui/picture.h"
#include "ui/timer.h"

namespace vonkel::menu {

class Tmenuform : public ui::Form, private audio::MusicHost {
 public:
  Tmenuform(ui::Application& app, app::Services& services);
  ~Tmenuform() override;

  // Start-up and shutdown.
  void FormCreate();
  void FormActivate();
  void FormDestroy();
  void closetimerTimer();
  // Swaps or restores the primary mouse button for the whole desktop.
  void SetMouseButtonsSwapped(bool swapped);

  // The intro.
  void startanimationTimer();
  void animatetimerTimer();
  void opendoorTimerTimer();
  void ShowMuteButton();
  // The arrow glow.
  void pylkiesregsMouseMove();
  void pylkieslinksMouseMove();
  void backimageMouseMove();
  // The language choice.
  void pylkiesregsClick();
  void pylkieslinksClick();
  // The tile highlight, shared by the six tiles.
  void Image5MouseMove(ui::Control* sender);
  // Back and exit.
  void BSMorphButton3Click();
  void exitbutClick();
  void FormDeactivate();

  // Starting activities and reports.
  void Image5Click() { TileClick(1); }
  void Image6Click() { TileClick(2); }
  void Image7Click() { TileClick(3); }
  void Image8Click() { TileClick(4); }
  void Image9Click() { TileClick(5); }
  void Image10Click() { TileClick(6); }
  void executetimerTimer();
  void LaunchActivity(const std::string& relative_path);
  void reportbutClick();
  void verslagbut2Click();
  void AppExeAfterStart();
  void AppExeFinished();
  void AppExeError();
  // The volume control.
  void mutebutClick();
  void volstarterFinished();

  // Music operations of the window.
  void StartFirstTrack();
  void PlayRandomMusic();
  void PauseMusicForChild();
  void ResumeMusicAfterChild();
  audio::BackgroundMusic* music() const { return music_.get(); }

  // Folder values.
  app::Folders folders;
  std::string& appfolder = folders.appfolder;
  std::string& settingsfolder = folders.settingsfolder;
  std::string& musicfolder = folders.musicfolder;
  std::string& voicefolder = folders.voicefolder;
  std::string& fxfolder = folders.fxfolder;
  std::string& docfolder = folders.docfolder;

  // Shared state of the screens.
  char language = 0;
  std::string learnername;
  bool childbusy = false;
  bool volumebusy = false;
  std::string pendingactivity;
  bool musicresume() const { return music_ != nullptr && music_->musicresume(); }

  platform::TaskbarHandle taskbarwindow = 0;

  // Controls, bottom to top.
  ui::Picture* backimage = nullptr;
  ui::Picture* AnimateIm = nullptr;
  ui::Picture* dooropenimage = nullptr;
  ui::Picture* blankwall = nullptr;
  ui::Picture* mutebut = nullptr;
  ui::Panel* optionspanel = nullptr;
  ui::Picture* afroptionspanel = nullptr;
  ui::Picture* engoptionspanel = nullptr;
  ui::Picture* pic[7] = {};   // pic[1] .. pic[6]
  ui::Picture* tile[7] = {};  // tile[1] = Image5 .. tile[6] = Image10
  ui::Panel* arrowpanel = nullptr;
  ui::Picture* Image4 = nullptr;
  ui::Picture* pylglowlinks = nullptr;
  ui::Picture* pylglowregs = nullptr;
  ui::Picture* pylkiesregs = nullptr;
  ui::Picture* pylkieslinks = nullptr;
  ui::Panel* backbutpanel = nullptr;
  ui::MorphButton* BSMorphButton3 = nullptr;
  ui::Panel* reportbutpanel = nullptr;
  ui::MorphButton* reportbut = nullptr;
  ui::Panel* reportpanel2 = nullptr;
  ui::MorphButton* verslagbut2 = nullptr;
  ui::Panel* exitpanel = nullptr;
  ui::MorphButton* exitbut = nullptr;

  // Timers and players.
  ui::Timer closetimer;
  ui::Timer startanimation;
  ui::ThreadedTimer animatetimer;
  ui::Timer opendoorTimer;
  ui::ThreadedTimer executetimer;
  // The display bookkeeping: start and end values, the mode list and the saved mode.
  app::DisplayModeManager displaymanager;
  audio::WavePlayer sound;
  app::ProgramStarter AppExe;
  app::ProgramStarter volstarter;

 private:
  // The language choice, with what differs between the two arrows.
  void ChooseLanguage(char chosen, const char* voice, ui::Picture* shown, ui::Picture* hidden);
  // Opens the name-entry window modally and frees it when it closes.
  void RunNameEntry();
  // Opens the farewell window modally and frees it when it closes.
  void RunFarewell();
  void PlayCue(const std::string& path);
  void TileClick(int tag);
  void StartReport();
  // Brings the minimised window back and paints it at once.
  void RestoreAndRepaint();

  void BuildControls();

  // MusicHost
  bool AskConfirmation(const std::string& text) override;
  void ShowInformation(const std::string& text) override;
  void RequestClose() override;

  app::Services& services_;
  std::unique_ptr<audio::BackgroundMusic> music_;
  bool destroyed_ = false;
};

}  // namespace vonkel::menu
