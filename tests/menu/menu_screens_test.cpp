// The screens of the menu window and the moves between them, in virtual time.

#include <gtest/gtest.h>

#include "app/file_names.h"
#include "support/menu_fixture.h"
#include "ui/application.h"

namespace vonkel::menu {
namespace {

using testing::MenuFixture;

class MenuScreensTest : public MenuFixture {
 protected:
  // The controls that are shown (each visible itself and inside visible panels).
  std::vector<std::string> Showing() const {
    std::vector<std::string> names;
    for (ui::Control* c : menu_->components()) {
      if (c->Showing()) names.push_back(c->name());
    }
    return names;
  }
  bool Shows(const std::string& name) const {
    const auto names = Showing();
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  // Clicks a language arrow; the name-entry window that opens is closed at once.
  void ChooseLanguage(ui::Control* arrow) {
    const ui::Point p = MiddleOf(arrow);
    h_.video.Click(p.x, p.y).Wait(10).CloseTopWindow().Wait(10);
    h_.Run();
  }
};

TEST_F(MenuScreensTest, IntroWalksFortyThreeStepsThenTheDoorOpens) {
  AddCue("fxsounds/door.wav");
  Tmenuform& menu = CreateMenu();
  std::vector<int> positions;
  menu.animatetimer.on_timer = [&] {
    menu.animatetimerTimer();
    positions.push_back(menu.AnimateIm->visible() ? menu.AnimateIm->bounds().left : 9999);
  };
  h_.Advance(999);
  EXPECT_FALSE(menu.AnimateIm->visible()) << "the intro waits one second";
  h_.Advance(1);
  EXPECT_TRUE(menu.AnimateIm->visible());
  EXPECT_EQ(menu.AnimateIm->bounds().left, 768);
  h_.Advance(43 * 50);
  ASSERT_EQ(positions.size(), 43u);
  EXPECT_EQ(positions.front(), 748);
  EXPECT_EQ(positions.back(), -92) << "the last position is still partly on the screen";
  EXPECT_TRUE(CuesPlayed().empty());
  h_.Advance(50);  // the 44th tick
  EXPECT_FALSE(menu.AnimateIm->visible());
  EXPECT_EQ(CuesPlayed(), std::vector<std::string>{"fxsounds/door.wav"});
  EXPECT_FALSE(menu.arrowpanel->visible());
  h_.Advance(499);
  EXPECT_FALSE(menu.arrowpanel->visible());
  h_.Advance(1);
  EXPECT_EQ(Showing(), (std::vector<std::string>{"backimage", "mutebut", "arrowpanel", "Image4",
                                                 "pylkiesregs", "pylkieslinks", "reportpanel2",
                                                 "verslagbut2", "exitpanel", "exitbut"}));
  EXPECT_EQ(menu.backimage->picture(), menu.dooropenimage->picture());
  EXPECT_FALSE(menu.animatetimer.enabled());
  EXPECT_FALSE(menu.opendoorTimer.enabled());
}

TEST_F(MenuScreensTest, WithoutTheDoorCueTheDoorOpensSilently) {
  Tmenuform& menu = CreateMenu();
  OpenDoor();
  EXPECT_TRUE(CuesPlayed().empty());
  EXPECT_EQ(menu.backimage->picture(), menu.dooropenimage->picture());
}

TEST_F(MenuScreensTest, GlowFollowsTheTable) {
  Tmenuform& menu = CreateMenu();
  OpenDoor();
  const ui::Point right = MiddleOf(menu.pylkiesregs);
  const ui::Point left = MiddleOf(menu.pylkieslinks);
  const ui::Rect sign = menu.arrowpanel->FormBounds();
  // A point of the sign outside both arrows, and one of the background outside the sign.
  const ui::Point on_sign{sign.left + 178, sign.top + 5};
  const ui::Point outside{sign.left - 20, sign.top - 20};
  struct Step {
    ui::Point where;
    bool regs, links;
  } steps[] = {{right, true, false},   {on_sign, true, false}, {outside, false, false},
               {left, false, true},    {on_sign, false, true}, {right, true, false},
               {outside, false, false}};
  for (const Step& s : steps) {
    h_.video.MoveTo(s.where.x, s.where.y);
    h_.Run();
    EXPECT_EQ(menu.pylglowregs->visible(), s.regs) << s.where.x << "," << s.where.y;
    EXPECT_EQ(menu.pylglowlinks->visible(), s.links) << s.where.x << "," << s.where.y;
  }
}

TEST_F(MenuScreensTest, LanguageChoiceSetsEverythingBeforeTheNameEntryOpens) {
  AddCue("fxsounds/language.wav");
  Tmenuform& menu = CreateMenu();
  OpenDoor();
  const ui::Point p = MiddleOf(menu.pylkiesregs);
  bool checked = false;
  h_.video.Click(p.x, p.y).Wait(10).Then([&] {
    checked = true;
    EXPECT_EQ(menu.language, 'A');
    EXPECT_EQ(menu.voicefolder, app::NativeName(package_.string() + "/Sounds-afr/"));
    EXPECT_EQ(menu.backimage->picture(), menu.blankwall->picture()) << "the wall beneath it";
    EXPECT_TRUE(menu.backbutpanel->visible());
    EXPECT_TRUE(menu.reportbutpanel->visible());
    EXPECT_TRUE(menu.afroptionspanel->visible());
    EXPECT_FALSE(menu.engoptionspanel->visible());
    EXPECT_FALSE(menu.optionspanel->visible()) << "the tiles come after the name entry";
    EXPECT_FALSE(menu.mutebut->visible());
    EXPECT_FALSE(menu.arrowpanel->visible());
    EXPECT_NE(h_.app.top_modal(), nullptr) << "the name entry runs modally";
  });
  h_.video.CloseTopWindow().Wait(10);
  h_.Run();
  EXPECT_TRUE(checked);
  EXPECT_EQ(CuesPlayed(), std::vector<std::string>{"fxsounds/language.wav"});
  EXPECT_EQ(Showing(), (std::vector<std::string>{"backimage", "optionspanel", "afroptionspanel",
                                                 "Image5", "Image6", "Image7", "Image8", "Image9",
                                                 "Image10", "backbutpanel", "BSMorphButton3",
                                                 "reportbutpanel", "reportbut"}));
}

TEST_F(MenuScreensTest, DoubleClickOnAnArrowMakesOneLanguageChoice) {
  AddCue("fxsounds/language.wav");
  Tmenuform& menu = CreateMenu();
  OpenDoor();
  const ui::Point p = MiddleOf(menu.pylkieslinks);
  int modal_windows_seen = 0;
  h_.video.DoubleClick(p.x, p.y).Wait(10).Then([&] {
    if (h_.app.top_modal() != nullptr) ++modal_windows_seen;
  });
  h_.video.CloseTopWindow().Wait(10);
  h_.Run();
  EXPECT_EQ(modal_windows_seen, 1);
  EXPECT_EQ(CuesPlayed().size(), 1u) << "one language choice";
  EXPECT_EQ(menu.language, 'E');
  EXPECT_TRUE(menu.optionspanel->visible());
  EXPECT_EQ(h_.app.top_modal(), nullptr);
}

TEST_F(MenuScreensTest, HighlightFollowsTheTileAndStaysAfterBackAndAnotherChoice) {
  Tmenuform& menu = CreateMenu();
  OpenDoor();
  ChooseLanguage(menu.pylkiesregs);
  const ui::Point image8 = MiddleOf(menu.tile[4]);
  h_.video.MoveTo(image8.x, image8.y);
  h_.Run();
  for (int t = 1; t <= 6; ++t) EXPECT_EQ(menu.pic[t]->visible(), t == 4) << "pic" << t;
  // Leaving the grid keeps it.
  h_.video.MoveTo(5, 590);
  h_.Run();
  EXPECT_TRUE(menu.pic[4]->visible());
  const ui::Point back = MiddleOf(menu.BSMorphButton3);
  h_.video.Click(back.x, back.y);
  h_.Run();
  EXPECT_FALSE(menu.optionspanel->visible());
  ChooseLanguage(menu.pylkieslinks);
  EXPECT_TRUE(menu.engoptionspanel->visible());
  EXPECT_FALSE(menu.afroptionspanel->visible());
  EXPECT_EQ(menu.voicefolder, app::NativeName(package_.string() + "/Sounds-eng/"));
  for (int t = 1; t <= 6; ++t) EXPECT_EQ(menu.pic[t]->Showing(), t == 4) << "pic" << t;
}

TEST_F(MenuScreensTest, BackReturnsToTheDoorUnlessAChildRuns) {
  AddCue("fxsounds/exit.wav");
  Tmenuform& menu = CreateMenu();
  OpenDoor();
  ChooseLanguage(menu.pylkiesregs);
  const ui::Point back = MiddleOf(menu.BSMorphButton3);
  menu.childbusy = true;
  h_.video.Click(back.x, back.y);
  h_.Run();
  EXPECT_TRUE(menu.optionspanel->visible());
  EXPECT_TRUE(CuesPlayed().empty());
  menu.childbusy = false;
  h_.video.Click(back.x, back.y);
  h_.Run();
  EXPECT_EQ(CuesPlayed(), std::vector<std::string>{"fxsounds/exit.wav"});
  // The glow is as the pointer last left it: over the right arrow.
  EXPECT_EQ(Showing(),
            (std::vector<std::string>{"backimage", "mutebut", "arrowpanel", "Image4", "pylglowregs",
                                      "pylkiesregs", "pylkieslinks", "reportpanel2", "verslagbut2",
                                      "exitpanel", "exitbut"}));
  EXPECT_EQ(menu.backimage->picture(), menu.dooropenimage->picture());
  EXPECT_EQ(menu.language, 'A') << "the language stays";
}

TEST_F(MenuScreensTest, ExitBeforeAnyLanguagePlaysTheEnglishFarewell) {
  AddCue("Sounds-eng/m2.wav");
  AddCue("Sounds-afr/m2.wav");
  Tmenuform& menu = CreateMenu();
  OpenDoor();
  const ui::Point exit = MiddleOf(menu.exitbut);
  // No farewell pictures in this package: the farewell window closes itself after 200 ms.
  h_.video.Click(exit.x, exit.y).Wait(300);
  h_.Run();
  EXPECT_EQ(menu.language, 'E');
  EXPECT_EQ(CuesPlayed(), std::vector<std::string>{"Sounds-eng/m2.wav"})
      << "found through the lower-case name";
  EXPECT_TRUE(h_.app.terminated()) << "closing the menu ends the program";
}

TEST_F(MenuScreensTest, ExitAfterAfrikaansPlaysTheAfrikaansFarewell) {
  AddCue("Sounds-eng/m2.wav");
  AddCue("Sounds-afr/m2.wav");
  Tmenuform& menu = CreateMenu();
  OpenDoor();
  ChooseLanguage(menu.pylkiesregs);
  const ui::Point back = MiddleOf(menu.BSMorphButton3);
  const ui::Point exit = MiddleOf(menu.exitbut);
  h_.video.Click(back.x, back.y).Click(exit.x, exit.y).Wait(300);
  h_.Run();
  EXPECT_EQ(menu.language, 'A');
  EXPECT_EQ(CuesPlayed().back(), "Sounds-afr/m2.wav");
}

TEST_F(MenuScreensTest, DamagedFarewellPictureIsReportedAndTheProgramStillEnds) {
  std::ofstream(package_ / "add_E.jpg") << "not a picture";
  std::ofstream(package_ / "addback_E.jpg") << "not a picture";
  Tmenuform& menu = CreateMenu();
  OpenDoor();
  const ui::Point exit = MiddleOf(menu.exitbut);
  h_.video.Click(exit.x, exit.y).Wait(10).Key(platform::kKeyEnter).Wait(10);
  h_.Run();
  ASSERT_FALSE(h_.app.shown_messages().empty());
  EXPECT_EQ(h_.app.shown_messages().back().kind, ui::MessageKind::kError);
  EXPECT_NE(h_.app.shown_messages().back().text.find("add"), std::string::npos);
  EXPECT_TRUE(h_.app.terminated());
}

TEST_F(MenuScreensTest, DeactivationStopsTheIntro) {
  Tmenuform& menu = CreateMenu();
  h_.Advance(1100);
  ASSERT_TRUE(menu.animatetimer.enabled());
  menu.FormDeactivate();
  EXPECT_FALSE(menu.animatetimer.enabled());
}

}  // namespace
}  // namespace vonkel::menu
