// The screens of the menu window and the moves between them.

#include <exception>
#include <memory>

#include "app/file_names.h"
#include "farewell/advertunit.h"
#include "learner/editunit.h"
#include "menu/mainmenuunit_v2.h"
#include "ui/application.h"

namespace vonkel::menu {

namespace {
// The intro figure walks left 20 pixels a tick until its left edge is at -80 or beyond.
constexpr int kWalkStep = 20;
constexpr int kWalkEnd = -80;
}  // namespace

void Tmenuform::startanimationTimer() {
  startanimation.Stop();
  backimage->Show();
  AnimateIm->Show();
  animatetimer.Start();
}

void Tmenuform::animatetimerTimer() {
  if (AnimateIm->bounds().left > kWalkEnd) {
    AnimateIm->SetLeft(AnimateIm->bounds().left - kWalkStep);
    return;
  }
  animatetimer.Stop();
  AnimateIm->Hide();
  PlayCue(fxfolder + "door.wav");
  opendoorTimer.Start();
}

void Tmenuform::opendoorTimerTimer() {
  opendoorTimer.Stop();
  arrowpanel->Show();
  backimage->CopyPictureFrom(*dooropenimage);
  exitpanel->Show();
  reportpanel2->Show();
  ShowMuteButton();
}

void Tmenuform::ShowMuteButton() {
  mutebut->Show();
}

void Tmenuform::pylkiesregsMouseMove() {
  pylglowregs->Show();
  pylglowlinks->Hide();
}

void Tmenuform::pylkieslinksMouseMove() {
  pylglowregs->Hide();
  pylglowlinks->Show();
}

void Tmenuform::backimageMouseMove() {
  pylglowregs->Hide();
  pylglowlinks->Hide();
}

void Tmenuform::pylkiesregsClick() {
  ChooseLanguage('A', "Sounds-afr\\", afroptionspanel, engoptionspanel);
}

void Tmenuform::pylkieslinksClick() {
  ChooseLanguage('E', "Sounds-eng\\", engoptionspanel, afroptionspanel);
}

void Tmenuform::ChooseLanguage(char chosen, const char* voice, ui::Picture* shown,
                               ui::Picture* hidden) {
  mutebut->Hide();
  PlayCue(fxfolder + "language.wav");
  voicefolder = appfolder + app::NativeName(voice);
  animatetimer.Stop();
  AnimateIm->Hide();
  arrowpanel->Hide();
  exitpanel->Hide();
  reportpanel2->Hide();
  backimage->CopyPictureFrom(*blankwall);
  shown->Show();
  hidden->Hide();
  backbutpanel->Show();
  reportbutpanel->Show();
  language = chosen;
  RunNameEntry();
  optionspanel->Show();
}

void Tmenuform::RunNameEntry() {
  learner::MenuLink link{language, voicefolder, learnername};
  auto editform =
      std::make_unique<learner::Teditform>(app(), link, services_.wave_output, services_.desktop);
  editform->SetFormBounds({0, 0, 800, 600});
  editform->double_buffered = true;
  editform->ShowModal();
}

void Tmenuform::Image5MouseMove(ui::Control* sender) {
  const int t = sender->tag;
  for (ui::Control* component : components()) {
    if (!component->IsPicture()) continue;
    if (app::AsciiLower(component->name()).find("pic") == std::string::npos) continue;
    component->SetVisible(component->tag == t);
  }
}

void Tmenuform::BSMorphButton3Click() {
  if (childbusy) return;
  PlayCue(fxfolder + "exit.wav");
  backbutpanel->Hide();
  reportbutpanel->Hide();
  optionspanel->Hide();
  backimage->CopyPictureFrom(*dooropenimage);
  arrowpanel->Show();
  exitpanel->Show();
  reportpanel2->Show();
  mutebut->Show();
}

void Tmenuform::exitbutClick() {
  if (language == 'A') {
    PlayCue(appfolder + app::NativeName("sounds-afr\\m2.wav"));
  } else {
    language = 'E';
    PlayCue(appfolder + app::NativeName("sounds-eng\\m2.wav"));
  }
  Hide();
  RunFarewell();
  Close();
}

void Tmenuform::RunFarewell() {
  auto advertform = std::make_unique<farewell::Tadvertform>(app(), appfolder, language);
  advertform->double_buffered = true;
  advertform->SetFormBounds({0, 0, 800, 600});
  try {
    advertform->LoadFarewellPictures();
  } catch (const std::exception& error) {
    // A farewell picture that cannot be read: say which, then end as usual, so the desktop
    // is given back and the program is never left running without a window.
    app().ShowError(error.what());
    return;
  }
  advertform->ShowModal();
}

void Tmenuform::FormDeactivate() {
  animatetimer.Stop();
}

}  // namespace vonkel::menu
