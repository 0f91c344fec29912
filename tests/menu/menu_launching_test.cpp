// Starting activities, reports and the volume control from the menu, in virtual time.

#include <gtest/gtest.h>

#include "platform/package_path.h"
#include "support/menu_fixture.h"
#include "ui/application.h"

namespace vonkel::menu {
namespace {

using testing::MenuFixture;

// Each test clicks through the menu with scripted input and then reads what `launcher_` recorded
// and what `menu.view()` reports. `ToActivityScreen` is the usual way in: it creates the menu,
// opens the door, picks a language and answers the name entry, after which `ClickTile` can ask for
// a program. Input is lined up on `h_.video` and takes effect when `Run` or `Advance` lets the
// program work, so expectations come after one of those calls. A started child stays running until
// the test calls `EndChild`, and the menu finds out later, at its own check.
class MenuLaunchingTest : public MenuFixture {
 protected:
  // Opens the door and chooses a language; the name entry is answered with `name` and Enter.
  MenuWindow& ToActivityScreen(bool afrikaans, const std::string& name = "anna") {
    MenuWindow& menu = CreateMenu();
    OpenDoor();
    const ui::Point arrow = MiddleOf(Named(afrikaans ? "right_arrow" : "left_arrow"));
    // The typing and the Enter key are lined up together with this click, before `Run`, because
    // the name entry opens modally and has to find its answer waiting.
    h_.video.Click(arrow.x, arrow.y).Wait(10);
    if (!name.empty()) h_.video.Type(name);
    h_.video.Key(platform::Key::kEnter).Wait(10);
    if (name.empty()) h_.video.CloseTopWindow().Wait(10);
    h_.Run();
    EXPECT_TRUE(Named("tiles_panel")->Showing());
    return menu;
  }
  void ClickTile(int t) {
    const ui::Point p = MiddleOf(Tile(t));
    h_.video.Click(p.x, p.y);
  }
  // Ends in a separator so that program paths can be appended directly; the argument lines are
  // expected to carry the folder in this same form.
  std::string App() const { return package_.string() + platform::kPathSeparator; }
};

TEST_F(MenuLaunchingTest, TileStartsItsProgramHalfASecondLaterWithTheActivityLine) {
  MenuWindow& menu = ToActivityScreen(true);
  ClickTile(6);
  // Checks both sides of the delay: nothing at 499 ms, exactly one start at 500 ms.
  h_.Advance(499);
  EXPECT_TRUE(launcher_.starts.empty());
  h_.Advance(1);
  ASSERT_EQ(launcher_.starts.size(), 1u);
  EXPECT_EQ(launcher_.starts[0].path, App() + platform::NativeName("lees/lees.exe"));
  // Each tile argument is wrapped as `*...#`, and a field without a value still appears as `*#`.
  // The name is the default one typed by `ToActivityScreen`.
  EXPECT_EQ(launcher_.starts[0].arguments,
            (std::vector<std::string>{"*" + App() + "#", "*anna#", "*#", "*#", "*TRUE#"}));
  EXPECT_TRUE(menu.view().child_running);
  EXPECT_TRUE(menu.minimized());
}

TEST_F(MenuLaunchingTest, SecondTileWithinTheDelayWinsWithoutRestartingIt) {
  ToActivityScreen(false);
  ClickTile(1);
  h_.Advance(300);
  ClickTile(3);
  // 300 + 200 makes 500 ms since the first click. Had the second click restarted the delay, the
  // start would come at 800 ms and the list would still be empty here.
  h_.Advance(200);
  ASSERT_EQ(launcher_.starts.size(), 1u);
  EXPECT_EQ(launcher_.starts[0].path, App() + platform::NativeName("memory/memory.exe"));
}

TEST_F(MenuLaunchingTest, TileThenBackStillStartsTheActivity) {
  ToActivityScreen(false);
  ClickTile(2);
  const ui::Point back = MiddleOf(Named("back_button"));
  // Back is clicked while the launch is still pending. Leaving the screen does not cancel it, so
  // the 600 ms below cover the whole delay.
  h_.video.Click(back.x, back.y);
  h_.Advance(600);
  ASSERT_EQ(launcher_.starts.size(), 1u);
  EXPECT_EQ(launcher_.starts[0].path, App() + platform::NativeName("writing/writing.exe"));
  EXPECT_TRUE(Named("sign_panel")->visible()) << "from the door screen";
}

TEST_F(MenuLaunchingTest, EndOfTheChildIsNoticedAtTheNextCheck) {
  MenuWindow& menu = ToActivityScreen(true);
  ClickTile(4);
  h_.Advance(500);
  ASSERT_TRUE(menu.view().child_running);
  // The child ends 100 ms after its start, between two checks. 100 + 399 = 499 ms still reports it
  // as running; one millisecond more reaches the check that clears the flag and restores the menu.
  h_.Advance(100);
  launcher_.EndChild(launcher_.last_child());
  h_.Advance(399);
  EXPECT_TRUE(menu.view().child_running);
  h_.Advance(1);
  EXPECT_FALSE(menu.view().child_running);
  EXPECT_FALSE(menu.minimized());
}

TEST_F(MenuLaunchingTest, ClickWhileAChildRunsDoesNothing) {
  MenuWindow& menu = ToActivityScreen(true);
  ClickTile(1);
  h_.Advance(500);
  ASSERT_TRUE(menu.view().child_running);
  // The minimised menu brought back by hand.
  menu.Restore();
  ClickTile(2);
  // Longer than the 500 ms launch delay, so a launch wrongly accepted from the second tile would
  // already have been recorded.
  h_.Advance(600);
  EXPECT_EQ(launcher_.starts.size(), 1u);
}

TEST_F(MenuLaunchingTest, MissingProgramLeavesTheMenuUpAndIdleAndRestartsTheMusic) {
  // Two tracks listed and playing, so the launch stops the music first.
  std::filesystem::create_directories(package_ / "Music");
  for (const char* track : {"vonkel.mid", "two.mid"})
    std::ofstream(package_ / "Music" / track) << "x";
  MenuWindow& menu = ToActivityScreen(true);
  // The first track plays out: the folder is listed and a random track follows.
  music_.FinishTrack();
  h_.Run();
  ASSERT_TRUE(music_.IsPlaying());
  // The key has to equal the full path the menu asks for, in native form, or the launch would
  // succeed and the test would prove nothing.
  launcher_.failures[App() + platform::NativeName("denke/letterassos.exe")] =
      "No such file or directory";
  ClickTile(1);
  h_.Advance(500);
  // A failed attempt is recorded too, so one entry here means the program was tried, not that it
  // ran.
  ASSERT_EQ(launcher_.starts.size(), 1u);
  EXPECT_FALSE(menu.view().child_running);
  EXPECT_FALSE(menu.minimized());
  EXPECT_TRUE(music_.IsPlaying()) << "a new random track";
  // The music is already back, so nothing may be left to resume when some later child ends.
  EXPECT_FALSE(menu.view().music_resumes_after_child);
}

TEST_F(MenuLaunchingTest, ReportButtonsUseTheReportLine) {
  // The cue file has to exist: without it the report is not started at all, as the next test
  // shows.
  AddCue("fxsounds/report.wav");
  MenuWindow& menu = CreateMenu();
  OpenDoor();
  const ui::Point report = MiddleOf(Named("door_report_button"));
  h_.video.Click(report.x, report.y);
  h_.Run();
  ASSERT_EQ(launcher_.starts.size(), 1u);
  EXPECT_EQ(launcher_.starts[0].path, App() + platform::NativeName("report/report.exe"));
  // The report line differs from the tile line: each field only ends in `*`, with no mark in
  // front, and there are six fields instead of five.
  EXPECT_EQ(launcher_.starts[0].arguments,
            (std::vector<std::string>{App() + "*", "*", "*", "*", "TRUE*", "*"}))
      << "no language chosen yet: an empty sixth field";
  EXPECT_EQ(CuesPlayed(), std::vector<std::string>{"fxsounds/report.wav"});
  EXPECT_TRUE(menu.view().music_resumes_after_child);
}

TEST_F(MenuLaunchingTest, MissingReportCueShowsTheFileErrorAndStartsNothing) {
  MenuWindow& menu = CreateMenu();
  OpenDoor();
  const ui::Point report = MiddleOf(Named("door_report_button"));
  // Enter is lined up with the click to dismiss the error box, which would otherwise wait for an
  // answer.
  h_.video.Click(report.x, report.y).Wait(10).Key(platform::Key::kEnter).Wait(10);
  h_.Run();
  EXPECT_TRUE(launcher_.starts.empty());
  ASSERT_EQ(h_.app.shown_messages().size(), 1u);
  EXPECT_EQ(h_.app.shown_messages()[0].kind, ui::MessageKind::kError);
  // The final dot belongs to the message, not to the file name.
  EXPECT_EQ(h_.app.shown_messages()[0].text,
            "Cannot open file " + App() + platform::NativeName("fxsounds/report.wav."));
  // The flag is set when a report starts, so a start that was given up must leave it clear.
  EXPECT_FALSE(menu.view().music_resumes_after_child);
}

TEST_F(MenuLaunchingTest, VolumeControlMessagesAndFlag) {
  const auto os = package_ / "os", system = package_ / "system";
  std::filesystem::create_directories(os);
  std::filesystem::create_directories(system);
  // Both folders end in a separator because the program name is appended to them as it is. They
  // exist but are empty at first, which gives the not-found case.
  services_.operating_system_folder = os.string() + platform::kPathSeparator;
  services_.system_folder = system.string() + platform::kPathSeparator;
  MenuWindow& menu = CreateMenu();
  OpenDoor();
  const ui::Point volume = MiddleOf(Named("volume_button"));
  // In neither folder: the warning, and the menu stays as it was.
  h_.video.Click(volume.x, volume.y).Wait(10).Key(platform::Key::kEnter).Wait(10);
  h_.Run();
  ASSERT_EQ(h_.app.shown_messages().size(), 1u);
  EXPECT_EQ(h_.app.shown_messages()[0].text, "Volume control utility not found!");
  EXPECT_EQ(h_.app.shown_messages()[0].kind, ui::MessageKind::kWarning);
  EXPECT_FALSE(menu.view().volume_control_running);
  EXPECT_FALSE(menu.minimized());
  // In the system folder only: that copy starts, the menu steps aside.
  std::ofstream(system / "pavucontrol") << "x";
  h_.video.Click(volume.x, volume.y);
  // 10 ms are enough: the volume control does not go through the half-second delay of the tiles.
  h_.Advance(10);
  ASSERT_EQ(launcher_.starts.size(), 1u);
  EXPECT_EQ(launcher_.starts[0].path, services_.system_folder + "pavucontrol");
  EXPECT_TRUE(menu.view().volume_control_running);
  EXPECT_TRUE(menu.minimized());
  // Brought back by hand while it runs: the information box, nothing started.
  menu.Restore();
  h_.video.Click(volume.x, volume.y).Wait(10).Key(platform::Key::kEnter).Wait(10);
  h_.Run();
  // Looks at the newest message, since the warning from the first click was recorded before it.
  EXPECT_EQ(h_.app.shown_messages().back().text, "Volume control allready loaded!");
  EXPECT_EQ(h_.app.shown_messages().back().kind, ui::MessageKind::kInformation);
  EXPECT_EQ(launcher_.starts.size(), 1u);
  // Closing it restores the menu and clears the flag; in both folders the first one wins.
  launcher_.EndChild(launcher_.last_child());
  // A full check period, so the end of the child is noticed wherever in the period it fell.
  h_.Advance(500);
  EXPECT_FALSE(menu.view().volume_control_running);
  EXPECT_FALSE(menu.minimized());
  // The copy in the system folder is still there, so this start shows which folder is tried first.
  std::ofstream(os / "pavucontrol") << "x";
  h_.video.Click(volume.x, volume.y);
  h_.Advance(10);
  EXPECT_EQ(launcher_.starts.back().path, services_.operating_system_folder + "pavucontrol");
}

}  // namespace
}  // namespace vonkel::menu
