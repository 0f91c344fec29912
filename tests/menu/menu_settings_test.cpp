// The menu as the administrator's configuration sets it, in virtual time.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/settings.h"
#include "platform/package_path.h"
#include "support/menu_fixture.h"
#include "ui/application.h"

namespace vonkel::menu {
namespace {

namespace fs = std::filesystem;
using app::LanguageSetting;
using app::ScreenSetting;
using testing::MenuFixture;

// Tests that need a setting put it into settings_ before CreateMenu(), and a test that builds
// several menus resets menu_ before changing the settings for the next one.
class MenuSettingsTest : public MenuFixture {
 protected:
  // A stream does not create folders, so the parents are made first. Binary mode keeps "\n" as one
  // byte on every platform, and the temporary stream closes at the end of the statement, so the
  // file is complete on return.
  void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Each track is only the four bytes of a MIDI header tag: enough for tests that look at whether
  // a track is opened, not at what it plays.
  void AddTracks() {
    Write(package_ / "Music/vonkel.mid", "MThd");
    Write(package_ / "Music/tune.mid", "MThd");
  }
  // Only adds the click to the script; nothing happens until Run(), Advance() or EnterName() runs
  // the loop. It aims at a position, so it can also be used where a control is hidden.
  void Click(const std::string& name) {
    const ui::Point p = MiddleOf(Named(name));
    h_.video.Click(p.x, p.y);
  }
  // Answers the name entry that opens next with `name` and Enter. The whole visit is scripted
  // before the loop runs: the name entry's own loop reads the script.
  void EnterName(const std::string& name) {
    // The first wait separates the typing from the click queued before it, which has to open the
    // name entry first.
    h_.video.Wait(10).Type(name).Key(platform::Key::kEnter).Wait(10);
    h_.Run();
  }
};

TEST_F(MenuSettingsTest, MusicOffOpensNoTrackEvenAfterAChildProgram) {
  // With tracks in place, silence comes from the setting and not from an empty music folder.
  AddTracks();
  AddCue("fxsounds/report.wav");
  settings_.music = false;
  CreateMenu();
  OpenDoor();
  Click("right_arrow");
  EnterName("anna");
  ASSERT_TRUE(Named("tiles_panel")->Showing());
  const ui::Point tile = MiddleOf(Tile(1));
  h_.video.Click(tile.x, tile.y);
  h_.Advance(500);
  // The child must have started before it can be ended, hence the time given before this line. The
  // same order is kept for the report below, where last_child() is the second child.
  launcher_.EndChild(launcher_.last_child());
  h_.Advance(500);
  Click("activity_report_button");
  h_.Advance(500);
  launcher_.EndChild(launcher_.last_child());
  h_.Advance(500);
  // Guards the next check: both children really ran and ended, so the music had two returns at
  // which it could have started.
  EXPECT_EQ(launcher_.starts.size(), 2u) << "the activity and the report ran";
  // The message is built only when the check fails, that is when there is at least one call, so
  // front() never meets an empty list.
  EXPECT_TRUE(music_.calls().empty()) << music_.calls().front();
}

TEST_F(MenuSettingsTest, MusicVolumeIsSetBeforeTheFirstTrackOpens) {
  AddTracks();
  settings_.music_volume = 35;
  CreateMenu();
  h_.Advance(10);
  // Shows that the menu has reached the music device by now, so the volume read next belongs to a
  // menu in use.
  ASSERT_FALSE(music_.calls().empty()) << "the first track opens";
  EXPECT_EQ(music_.volume(), 35);
}

// Each case enters a name twice: first in the entry that opens by itself, then, back at the door,
// after a click on the one arrow left.
TEST_F(MenuSettingsTest, FixedLanguageSkipsTheChoiceAndLeavesOnlyItsArrow) {
  struct Case {
    LanguageSetting setting;
    char language;
    const char* voice;
    const char* tiles;
    const char* arrow;
    const char* other_arrow;
    MenuScreen door;
  };
  for (const Case& c : {Case{LanguageSetting::kAfrikaans, 'A', "Sounds-afr/", "afrikaans_tiles",
                             "right_arrow", "left_arrow", MenuScreen::kDoorAfrikaansOnly},
                        Case{LanguageSetting::kEnglish, 'E', "Sounds-eng/", "english_tiles",
                             "left_arrow", "right_arrow", MenuScreen::kDoorEnglishOnly}}) {
    SCOPED_TRACE(c.language);
    settings_.language = c.setting;
    MenuWindow& menu = CreateMenu();
    bool name_entry_open = false;
    // Nothing is clicked: the door opens and the name entry follows by itself.
    h_.video.Wait(1000 + 44 * 50 + 500 + 10).Then([&] {
      // This runs inside the loop, between the wait and the typing that EnterName() adds to the
      // same script. After Run() the entry is closed again, so its being open has to be noted
      // here.
      name_entry_open = h_.app.top_modal() != nullptr;
      EXPECT_EQ(menu.view().language, c.language);
      EXPECT_EQ(menu.view().voice_folder, platform::NativeName(package_.string() + "/" + c.voice));
    });
    EnterName("anna");
    // Also fails if the script never reached the step above, since the flag starts as false.
    EXPECT_TRUE(name_entry_open);
    EXPECT_TRUE(Named("tiles_panel")->Showing());
    EXPECT_TRUE(Named(c.tiles)->Showing());

    // Back at the door, the sign offers the fixed language only, lit whatever the pointer does.
    Click("back_button");
    h_.Run();
    EXPECT_EQ(menu.view().screen, c.door);
    EXPECT_TRUE(Named("sign_panel")->Showing());
    EXPECT_TRUE(Named(c.arrow)->Showing());
    EXPECT_FALSE(Named(c.other_arrow)->Showing());
    // A spot 60 above the middle of the exit button keeps the pointer off the arrow, so the glow
    // checked below does not come from hovering.
    const ui::Point away = MiddleOf(Named("exit_button"));
    h_.video.MoveTo(away.x, away.y - 60);
    h_.Run();
    EXPECT_TRUE(Named(std::string(c.arrow) + "_glow")->Showing());
    EXPECT_FALSE(Named(std::string(c.other_arrow) + "_glow")->Showing());
    // Where the other arrow was, a click chooses nothing.
    const ui::Point other = MiddleOf(Named(c.other_arrow));
    h_.video.Click(other.x, other.y).Wait(10);
    h_.Run();
    // A chosen language would have opened the name entry as a modal window; none open means the
    // click was ignored.
    EXPECT_EQ(h_.app.top_modal(), nullptr);
    EXPECT_TRUE(Named("sign_panel")->Showing());
    Click(c.arrow);
    EnterName("anna");
    EXPECT_TRUE(Named(c.tiles)->Showing());
    // Ends this case's menu before the next one changes the language; `menu` must not be used
    // after this.
    menu_.reset();
  }
}

// The counterpart of the fixed language, with settings_ left as the fixture gives it: after
// another 1000 of virtual time no name entry has opened, and language 0 means none is chosen.
TEST_F(MenuSettingsTest, AskingLanguageLeavesTheDoorWaitingForAnArrow) {
  CreateMenu();
  OpenDoor();
  h_.Advance(1000);
  EXPECT_EQ(h_.app.top_modal(), nullptr);
  EXPECT_EQ(menu_->view().language, 0);
  EXPECT_TRUE(Named("right_arrow")->Showing());
  EXPECT_TRUE(Named("left_arrow")->Showing());
}

// With a screen setting the file has no say: kSwitch switches despite SET=NO, and kCentre does not
// despite SET=YES. Without one, SET=NO alone prevents the switch; SET=YES and a missing file both
// allow it.
TEST_F(MenuSettingsTest, ScreenLineWinsOverDisplaySettingsWhichDecidesWithoutIt) {
  struct Case {
    // Empty when the configuration has no screen line.
    std::optional<ScreenSetting> screen;
    std::optional<std::string> display_settings;  // the file's text, or no file
    bool switched;
  };
  const Case cases[] = {
      {ScreenSetting::kSwitch, "SET=NO\n", true},
      {ScreenSetting::kSwitch, std::nullopt, true},
      {ScreenSetting::kCentre, std::nullopt, false},
      {ScreenSetting::kCentre, "SET=YES\n", false},
      {ScreenSetting::kScale, "SET=YES\n", false},
      {std::nullopt, std::nullopt, true},
      {std::nullopt, "SET=YES\n", true},
      {std::nullopt, "SET=NO\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.screen ? static_cast<int>(*c.screen) : -1) << " / "
                                      << c.display_settings.value_or("(no file)"));
    // All cases share one package folder, so the previous case's file has to go. Removing a file
    // that is not there is no error.
    fs::remove(package_ / "displaysettings.txt");
    if (c.display_settings) Write(package_ / "displaysettings.txt", *c.display_settings);
    // The display starts at 1024x768 and also offers 800x600, so there is another size to switch
    // to.
    display_.current = {60, 1024, 768, 32};
    display_.modes = {{32, 1024, 768, 60, 0, 1}, {32, 800, 600, 60, 0, 2}};
    // Otherwise modes applied in an earlier case would count as a switch in this one.
    display_.applied.clear();
    settings_.screen = c.screen;
    CreateMenu();
    h_.Advance(10);
    EXPECT_EQ(!display_.applied.empty(), c.switched);
    menu_.reset();
  }
}

TEST_F(MenuSettingsTest, RegisterGoesIntoTheConfiguredFolder) {
  // The test does not create this folder, so finding the register in it shows that it is made when
  // needed.
  const fs::path school = package_ / "school-register";
  settings_.register_folder = school.string();
  CreateMenu();
  OpenDoor();
  Click("right_arrow");
  EnterName("anna");
  ASSERT_TRUE(Named("tiles_panel")->Showing());
  EXPECT_TRUE(fs::is_regular_file(school / "gr01_students.dat"));
  // Has to be checked before the second half, which writes exactly this file.
  EXPECT_FALSE(fs::exists(package_ / "shared/documents/gr01_students.dat"));
  menu_.reset();

  // Without the line, the shared documents folder as before.
  settings_.register_folder.clear();
  CreateMenu();
  OpenDoor();
  Click("right_arrow");
  EnterName("ben");
  EXPECT_TRUE(fs::is_regular_file(package_ / "shared/documents/gr01_students.dat"));
}

// Both screens are checked twice over: the panel does not show, and a click where its button would
// be starts nothing.
TEST_F(MenuSettingsTest, HiddenReportButtonIsOnNeitherScreen) {
  settings_.report_button = false;
  CreateMenu();
  OpenDoor();
  EXPECT_FALSE(Named("door_report_panel")->Showing());
  EXPECT_TRUE(Named("exit_panel")->Showing());
  Click("right_arrow");
  EnterName("anna");
  // Shows that the tiles screen was reached, so the report panel is missing there by the setting
  // and not because the door is still up.
  EXPECT_TRUE(Named("back_button")->Showing());
  EXPECT_FALSE(Named("activity_report_panel")->Showing());
  // Where the button would be, a click starts nothing.
  Click("activity_report_button");
  h_.Advance(1000);
  Click("back_button");
  h_.Run();
  EXPECT_FALSE(Named("door_report_panel")->Showing());
  Click("door_report_button");
  h_.Advance(1000);
  // One check at the end covers the clicks on both screens, since starts collects every child of
  // the test.
  EXPECT_TRUE(launcher_.starts.empty());
}

}  // namespace
}  // namespace vonkel::menu
