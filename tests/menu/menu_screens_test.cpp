// The screens of the menu window and the moves between them, in virtual time.

#include <gtest/gtest.h>

#include "platform/package_path.h"
#include "support/menu_fixture.h"
#include "ui/application.h"

namespace vonkel::menu {
namespace {

using testing::MenuFixture;

// Follows the menu from the intro walk through the door, the language choice with its modal name
// entry and the activity tiles, then back to the door and out through the farewell. The tests
// compare `menu.view()`, the visible controls and the cues played after each move. `CreateMenu`
// has to come first, since `Showing` reads the controls of `menu_`, and `OpenDoor` brings a test
// past the intro. `ChooseLanguage` then needs the door screen, because it clicks an arrow on the
// sign. Glows and highlights are left by the pointer and outlive a change of screen, so the order
// of pointer moves within a test matters.
class MenuScreensTest : public MenuFixture {
 protected:
  // The controls that are shown (each visible itself and inside visible panels).
  std::vector<std::string> Showing() const {
    // Names come out in the order of the form's components. Tests compare the whole list, so
    // reordering the controls breaks them even when the same ones are shown.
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
  void ChooseLanguage(const ui::Control* arrow) {
    const ui::Point p = MiddleOf(arrow);
    // The close is lined up before `Run` because the name entry is modal: the click does not
    // finish its work until that window is gone. The short wait lets the window open first, so
    // that it is the one closed.
    h_.video.Click(p.x, p.y).Wait(10).CloseTopWindow().Wait(10);
    h_.Run();
  }
};

TEST_F(MenuScreensTest, IntroWalksFortyThreeStepsThenTheDoorOpens) {
  AddCue("fxsounds/door.wav");
  MenuWindow& menu = CreateMenu();
  const ui::Control* figure = Named("walking_figure");
  // Stops one millisecond short of the one-second wait, so the next step shows the exact moment
  // the figure appears.
  h_.Advance(999);
  EXPECT_FALSE(figure->visible()) << "the intro waits one second";
  EXPECT_EQ(menu.view().screen, MenuScreen::kClosedDoor);
  h_.Advance(1);
  EXPECT_TRUE(figure->visible());
  EXPECT_EQ(menu.view().screen, MenuScreen::kWalking);
  // The figure starts at 768 and moves 20 to the left per tick: 748 after the first, and 768 - 43
  // * 20 = -92 after the last.
  EXPECT_EQ(figure->bounds().left, 768);
  // Where the figure is after each tick of the 50 ms walk.
  std::vector<int> positions;
  for (int tick = 1; tick <= 43; ++tick) {
    h_.Advance(50);
    // 9999 stands for a hidden figure, so one that vanished before the last tick would fail the
    // check of the final position.
    positions.push_back(figure->visible() ? figure->bounds().left : 9999);
  }
  ASSERT_EQ(positions.size(), 43u);
  EXPECT_EQ(positions.front(), 748);
  EXPECT_EQ(positions.back(), -92) << "the last position is still partly on the screen";
  // The door cue belongs to the tick that hides the figure, so it must not have been heard during
  // the walk.
  EXPECT_TRUE(CuesPlayed().empty());
  h_.Advance(50);  // the 44th tick
  EXPECT_FALSE(figure->visible());
  EXPECT_EQ(CuesPlayed(), std::vector<std::string>{"fxsounds/door.wav"});
  EXPECT_FALSE(Named("sign_panel")->visible());
  EXPECT_EQ(menu.view().screen, MenuScreen::kDoorOpening);
  // The sign follows half a second after the door cue: still hidden at 499 ms, shown at 500 ms.
  h_.Advance(499);
  EXPECT_FALSE(Named("sign_panel")->visible());
  h_.Advance(1);
  EXPECT_EQ(Showing(),
            (std::vector<std::string>{"background", "volume_button", "sign_panel", "sign",
                                      "right_arrow", "left_arrow", "door_report_panel",
                                      "door_report_button", "exit_panel", "exit_button"}));
  // Compares the picture objects themselves: the background has to share the picture held by
  // `open_door_picture`, not just look like it.
  EXPECT_EQ(PictureNamed("background")->picture(), PictureNamed("open_door_picture")->picture());
  EXPECT_EQ(menu.view().screen, MenuScreen::kDoor);
  EXPECT_FALSE(menu.view().figure_walking);
  EXPECT_FALSE(menu.view().door_opening);
}

TEST_F(MenuScreensTest, WithoutTheDoorCueTheDoorOpensSilently) {
  CreateMenu();
  OpenDoor();
  // No cue file was added, and unlike the report button the door carries on without an error box
  // that would need an answer.
  EXPECT_TRUE(CuesPlayed().empty());
  EXPECT_EQ(PictureNamed("background")->picture(), PictureNamed("open_door_picture")->picture());
}

TEST_F(MenuScreensTest, GlowFollowsTheTable) {
  CreateMenu();
  OpenDoor();
  const ui::Point right = MiddleOf(Named("right_arrow"));
  const ui::Point left = MiddleOf(Named("left_arrow"));
  const ui::Rect sign = Named("sign_panel")->FormBounds();
  // A point of the sign outside both arrows, and one of the background outside the sign.
  const ui::Point on_sign{sign.left + 178, sign.top + 5};
  // Above and to the left of the sign panel, so the pointer is over the background.
  const ui::Point outside{sign.left - 20, sign.top - 20};
  struct Step {
    ui::Point where;
    // `regs` is the expected state of `right_arrow_glow`, `links` that of `left_arrow_glow`.
    bool regs, links;
  } steps[] = {{right, true, false},   {on_sign, true, false}, {outside, false, false},
               {left, false, true},    {on_sign, false, true}, {right, true, false},
               {outside, false, false}};
  // The steps build on each other and cannot be reordered. The same point `on_sign` expects the
  // right glow after the right arrow and the left glow after the left arrow: the plain sign keeps
  // whichever was lit, the other arrow takes over, and the background puts both out.
  for (const Step& s : steps) {
    h_.video.MoveTo(s.where.x, s.where.y);
    h_.Run();
    EXPECT_EQ(Named("right_arrow_glow")->visible(), s.regs) << s.where.x << "," << s.where.y;
    EXPECT_EQ(Named("left_arrow_glow")->visible(), s.links) << s.where.x << "," << s.where.y;
  }
}

TEST_F(MenuScreensTest, LanguageChoiceSetsEverythingBeforeTheNameEntryOpens) {
  AddCue("fxsounds/language.wav");
  MenuWindow& menu = CreateMenu();
  OpenDoor();
  const ui::Point p = MiddleOf(Named("right_arrow"));
  // Set inside the callback and checked after `Run`, so the test cannot pass with the expectations
  // in the callback never reached.
  bool checked = false;
  // Runs between the click and the closing of the name entry, the only moment when the
  // half-finished language choice can be seen.
  h_.video.Click(p.x, p.y).Wait(10).Then([&] {
    checked = true;
    EXPECT_EQ(menu.view().language, 'A');
    EXPECT_EQ(menu.view().voice_folder, platform::NativeName(package_.string() + "/Sounds-afr/"));
    EXPECT_EQ(PictureNamed("background")->picture(), PictureNamed("wall_picture")->picture())
        << "the wall beneath it";
    EXPECT_TRUE(Named("back_button_panel")->visible());
    EXPECT_TRUE(Named("activity_report_panel")->visible());
    EXPECT_TRUE(Named("afrikaans_tiles")->visible());
    EXPECT_FALSE(Named("english_tiles")->visible());
    EXPECT_FALSE(Named("tiles_panel")->visible()) << "the tiles come after the name entry";
    EXPECT_FALSE(Named("volume_button")->visible());
    EXPECT_FALSE(Named("sign_panel")->visible());
    EXPECT_NE(h_.app.top_modal(), nullptr) << "the name entry runs modally";
    EXPECT_EQ(menu.view().screen, MenuScreen::kNameEntryAfrikaans);
  });
  // Lined up after the callback, so the name entry is still open while the callback looks at it.
  h_.video.CloseTopWindow().Wait(10);
  h_.Run();
  EXPECT_TRUE(checked);
  // Closing the name entry completes the choice: the screen moves on from `kNameEntryAfrikaans`
  // and the tiles panel appears.
  EXPECT_EQ(menu.view().screen, MenuScreen::kActivitiesAfrikaans);
  EXPECT_EQ(CuesPlayed(), std::vector<std::string>{"fxsounds/language.wav"});
  EXPECT_EQ(Showing(), (std::vector<std::string>{
                           "background", "tiles_panel", "afrikaans_tiles", "tile1", "tile2",
                           "tile3", "tile4", "tile5", "tile6", "back_button_panel", "back_button",
                           "activity_report_panel", "activity_report_button"}));
}

TEST_F(MenuScreensTest, DoubleClickOnAnArrowMakesOneLanguageChoice) {
  AddCue("fxsounds/language.wav");
  MenuWindow& menu = CreateMenu();
  OpenDoor();
  const ui::Point p = MiddleOf(Named("left_arrow"));
  // Counted at a single moment, so it only shows that a name entry did open. That there was just
  // one follows from the single cue and from no modal window being left after one close.
  int modal_windows_seen = 0;
  h_.video.DoubleClick(p.x, p.y).Wait(10).Then([&] {
    if (h_.app.top_modal() != nullptr) ++modal_windows_seen;
  });
  h_.video.CloseTopWindow().Wait(10);
  h_.Run();
  EXPECT_EQ(modal_windows_seen, 1);
  EXPECT_EQ(CuesPlayed().size(), 1u) << "one language choice";
  EXPECT_EQ(menu.view().language, 'E');
  EXPECT_TRUE(Named("tiles_panel")->visible());
  EXPECT_EQ(h_.app.top_modal(), nullptr);
}

TEST_F(MenuScreensTest, HighlightFollowsTheTileAndStaysAfterBackAndAnotherChoice) {
  MenuWindow& menu = CreateMenu();
  OpenDoor();
  ChooseLanguage(Named("right_arrow"));
  const ui::Point image8 = MiddleOf(Tile(4));
  h_.video.MoveTo(image8.x, image8.y);
  h_.Run();
  // Checks all six, so exactly one highlight is lit.
  for (int t = 1; t <= 6; ++t) EXPECT_EQ(Highlight(t)->visible(), t == 4) << "pic" << t;
  // Leaving the grid keeps it.
  h_.video.MoveTo(5, 590);
  h_.Run();
  EXPECT_TRUE(Highlight(4)->visible());
  const ui::Point back = MiddleOf(Named("back_button"));
  h_.video.Click(back.x, back.y);
  h_.Run();
  EXPECT_FALSE(Named("tiles_panel")->visible());
  ChooseLanguage(Named("left_arrow"));
  EXPECT_TRUE(Named("english_tiles")->visible());
  EXPECT_FALSE(Named("afrikaans_tiles")->visible());
  EXPECT_EQ(menu.view().voice_folder, platform::NativeName(package_.string() + "/Sounds-eng/"));
  EXPECT_EQ(menu.view().screen, MenuScreen::kActivitiesEnglish);
  // Uses `Showing` rather than `visible`: the highlight kept its own flag while the tiles panel
  // was hidden, and here it must really be on the screen again, in the other language.
  for (int t = 1; t <= 6; ++t) EXPECT_EQ(Highlight(t)->Showing(), t == 4) << "pic" << t;
}

TEST_F(MenuScreensTest, BackReturnsToTheDoorUnlessAChildRuns) {
  AddCue("fxsounds/exit.wav");
  MenuWindow& menu = CreateMenu();
  OpenDoor();
  ChooseLanguage(Named("right_arrow"));
  const ui::Point back = MiddleOf(Named("back_button"));
  // A tile starts its program; the minimised menu is brought back by hand while it runs.
  const ui::Point tile = MiddleOf(Tile(1));
  h_.video.Click(tile.x, tile.y);
  // The launch delay of a tile; the child has to be running before the menu is restored and Back
  // is tried.
  h_.Advance(500);
  ASSERT_TRUE(menu.view().child_running);
  menu.Restore();
  h_.video.Click(back.x, back.y);
  h_.Run();
  // The click on Back was ignored: the tiles are still up and the exit cue, though its file
  // exists, was not played.
  EXPECT_TRUE(Named("tiles_panel")->visible());
  EXPECT_TRUE(CuesPlayed().empty());
  launcher_.EndChild(launcher_.last_child());
  // Ending the child changes nothing by itself; the menu notices at its next check, at most half a
  // second later, and only then accepts Back.
  h_.Advance(500);
  ASSERT_FALSE(menu.view().child_running);
  h_.video.Click(back.x, back.y);
  h_.Run();
  // One cue for two clicks on Back: the ignored one left no trace.
  EXPECT_EQ(CuesPlayed(), std::vector<std::string>{"fxsounds/exit.wav"});
  // The glow is as the pointer last left it: over the right arrow.
  EXPECT_EQ(Showing(), (std::vector<std::string>{
                           "background", "volume_button", "sign_panel", "sign", "right_arrow_glow",
                           "right_arrow", "left_arrow", "door_report_panel", "door_report_button",
                           "exit_panel", "exit_button"}));
  EXPECT_EQ(PictureNamed("background")->picture(), PictureNamed("open_door_picture")->picture());
  EXPECT_EQ(menu.view().language, 'A') << "the language stays";
  EXPECT_EQ(menu.view().screen, MenuScreen::kDoor);
}

TEST_F(MenuScreensTest, ExitBeforeAnyLanguagePlaysTheEnglishFarewell) {
  // Both farewells are present, so the one played shows which language was used, not which file
  // happened to exist.
  AddCue("Sounds-eng/m2.wav");
  AddCue("Sounds-afr/m2.wav");
  MenuWindow& menu = CreateMenu();
  OpenDoor();
  const ui::Point exit = MiddleOf(Named("exit_button"));
  // No farewell pictures in this package: the farewell window closes itself after 200 ms.
  h_.video.Click(exit.x, exit.y).Wait(300);
  h_.Run();
  // Leaving without a choice settles the language as English, and the view reports it.
  EXPECT_EQ(menu.view().language, 'E');
  EXPECT_EQ(CuesPlayed(), std::vector<std::string>{"Sounds-eng/m2.wav"})
      << "found through the lower-case name";
  EXPECT_TRUE(h_.app.terminated()) << "closing the menu ends the program";
}

TEST_F(MenuScreensTest, ExitAfterAfrikaansPlaysTheAfrikaansFarewell) {
  AddCue("Sounds-eng/m2.wav");
  AddCue("Sounds-afr/m2.wav");
  MenuWindow& menu = CreateMenu();
  OpenDoor();
  ChooseLanguage(Named("right_arrow"));
  const ui::Point back = MiddleOf(Named("back_button"));
  // The middle of the exit button is taken while the activity screen still hides it; its place
  // does not depend on being shown.
  const ui::Point exit = MiddleOf(Named("exit_button"));
  // The two clicks follow each other in one script: the first brings the door screen back, so the
  // second finds the exit button there. The wait outlasts the 200 ms farewell.
  h_.video.Click(back.x, back.y).Click(exit.x, exit.y).Wait(300);
  h_.Run();
  EXPECT_EQ(menu.view().language, 'A');
  EXPECT_EQ(CuesPlayed().back(), "Sounds-afr/m2.wav");
}

TEST_F(MenuScreensTest, DamagedFarewellPictureIsReportedAndTheProgramStillEnds) {
  // The names end in `_E` because no language is chosen in this test, and leaving then uses
  // English.
  std::ofstream(package_ / "add_E.jpg") << "not a picture";
  std::ofstream(package_ / "addback_E.jpg") << "not a picture";
  CreateMenu();
  OpenDoor();
  const ui::Point exit = MiddleOf(Named("exit_button"));
  // Enter answers the error box, so the farewell can go on to its end.
  h_.video.Click(exit.x, exit.y).Wait(10).Key(platform::Key::kEnter).Wait(10);
  h_.Run();
  // Stops the test here if nothing was shown, because `back()` on an empty list is undefined.
  ASSERT_FALSE(h_.app.shown_messages().empty());
  EXPECT_EQ(h_.app.shown_messages().back().kind, ui::MessageKind::kError);
  // Both damaged files have `add` in their names, so the check does not depend on which of them is
  // reported.
  EXPECT_NE(h_.app.shown_messages().back().text.find("add"), std::string::npos);
  EXPECT_TRUE(h_.app.terminated());
}

TEST_F(MenuScreensTest, DeactivationStopsTheIntro) {
  MenuWindow& menu = CreateMenu();
  // One second of waiting plus two 50 ms ticks, so the figure is in the middle of its walk.
  h_.Advance(1100);
  ASSERT_TRUE(menu.view().figure_walking);
  // Another window of the program takes the focus.
  menu.on_deactivate();
  EXPECT_FALSE(menu.view().figure_walking);
}

}  // namespace
}  // namespace vonkel::menu
