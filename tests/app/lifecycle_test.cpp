// Start-up and shutdown of the menu against a fake desktop, in virtual time.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/program_entry.h"
#include "app/settings.h"
#include "support/doubles/fake_audio.h"
#include "support/doubles/fake_desktop.h"
#include "support/doubles/fake_display.h"
#include "support/doubles/fake_process_launcher.h"
#include "support/fake_system_info.h"
#include "support/headless_app.h"
#include "ui/form.h"

namespace vonkel::app {
namespace {

using platform::FakeDesktop;
using platform::FakeInstanceGuard;

// Fixture that runs the whole menu program against fakes. A test queues its script on h.video,
// calls RunProgram, which plays the script while the program runs, and then reads the fakes to see
// what was left behind. Lambdas in the script therefore run in the middle of RunProgram, not where
// they are written.
class LifecycleTest : public ::testing::Test {
 protected:
  // Each test works in its own folder, named after the test. A parameterised test's name contains
  // a slash, so its folder lies one level deeper; create_directories makes both levels.
  void SetUp() override {
    package = std::filesystem::temp_directory_path() /
              (std::string("vonkel-lifecycle-") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before TearDown may have left files here, and an old displaysettings.txt
    // would change how the menu starts.
    std::filesystem::remove_all(package);
    std::filesystem::create_directories(package);
    system.current_directory = package.string();
    // The screen starts at 800 x 600. Tests about other screens overwrite this before they start
    // the program.
    display.current = {60, 800, 600, 32};
  }
  void TearDown() override { std::filesystem::remove_all(package); }

  // Returns the program's exit status, or -1 if the script ran out first. In that case the
  // exception is turned into a test failure, and the -1 also fails any check the caller makes on
  // the status.
  int RunProgram() {
    Services services = MakeServices();
    int code = -1;
    try {
      code = RunMenuProgram(h.app, services, guard, "vonkel", settings);
    } catch (const platform::ScriptFinished&) {
      ADD_FAILURE() << "the program was still running when the script ended";
    }
    return code;
  }

  // The members are filled by position, so the order here must follow the declaration of Services.
  // The program works on the fixture's own fakes, which is why a test can read desktop.calls
  // afterwards.
  Services MakeServices() {
    return {desktop, system, wave_output, music, random, launcher, display};
  }

  // Every draw gives 1 and reseeding does nothing, so a run takes the same course each time.
  struct FixedRandom : audio::RandomSource {
    int Draw(int) override { return 1; }
    void Reseed() override {}
  };

  std::filesystem::path package;
  testing::HeadlessApp h;
  platform::FakeWaveOutput wave_output;
  // The device hands its work to h.app's queue. It is declared after h so that it is destroyed
  // first and its callback cannot outlive the application it posts to.
  platform::FakeMusicDevice music{[this](std::function<void()> work) { h.app.Post(work); }};
  FixedRandom random;
  platform::FakeProcessLauncher launcher;
  platform::FakeDisplay display;
  FakeDesktop desktop;
  FakeInstanceGuard guard;
  testing::FakeSystemInfo system;
  Settings settings;
};

// The last two calls mirror the first two: the panels were hidden after the hot key was grabbed,
// so they come back before it is released.
TEST_F(LifecycleTest, EveryDesktopChangeIsUndoneInOrder) {
  h.video.Wait(100)
      .Then([&] {
        EXPECT_FALSE(desktop.panels_visible);
        EXPECT_TRUE(desktop.hotkey_grabbed);
        const auto* window = h.video.FindWindow("Vonkel Gr 0-1");
        // A failed ASSERT leaves only this lambda. The script still goes on to close the window,
        // so the program ends normally and the test is reported as failed.
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->visible);
        EXPECT_EQ(window->bounds.width, 800);
        EXPECT_EQ(window->bounds.height, 600);
        EXPECT_EQ(window->bounds.left, 0);
        EXPECT_EQ(window->bounds.top, 0);
      })
      .CloseTopWindow();
  EXPECT_EQ(RunProgram(), 0);
  // Comparing the whole list also catches a repeated or an extra call, which separate checks on
  // the final state would miss.
  EXPECT_EQ(desktop.calls, (std::vector<std::string>{
                               "GrabHotKey",
                               "HidePanels",
                               "RestoreMouseButtons",  // activation
                               "RestoreMouseButtons",  // shutdown, in this order:
                               "RestorePanels",
                               "ReleaseHotKey",
                           }));
  EXPECT_TRUE(desktop.panels_visible);
  EXPECT_FALSE(desktop.buttons_swapped);
  EXPECT_FALSE(desktop.hotkey_grabbed);
  EXPECT_EQ(guard.lock_name, "vonkel");
}

// The kiosk session starts the menu again after status 0 and ends after status 10.
TEST_F(LifecycleTest, TeacherExitKeyHeldTwoSecondsEndsWithItsOwnStatus) {
  constexpr unsigned kCtrlAlt = platform::kModCtrl | platform::kModAlt;
  bool running_before = false;
  // The first press comes at 3000 ms and the repeat at 3500. The check runs at 3000 + 500 + 1499 =
  // 4999 ms, and the last wait reaches 5000, two seconds after the first press. If the repeat
  // restarted the count, the script would run out before the program ended.
  h.video.Wait(3000)
      .Key(platform::Key::kT, kCtrlAlt)
      .Wait(500)
      .Key(platform::Key::kT, kCtrlAlt)  // the key's own repeat
      .Wait(1499)
      .Then([&] { running_before = !h.app.terminated(); })
      .Wait(1);
  EXPECT_EQ(RunProgram(), kTeacherExitStatus);
  EXPECT_TRUE(running_before) << "not a moment before two seconds";
  EXPECT_TRUE(desktop.panels_visible) << "the desktop is given back";
  EXPECT_FALSE(desktop.hotkey_grabbed);
}

// The exit key has to work while a modal form is on top of the menu. The click lands at x = 202 +
// 184 + 93 = 479, y = 211 + 15 + 48 = 274, and the key goes down 100 ms later.
TEST_F(LifecycleTest, TeacherExitKeyWorksWhileTheNameEntryIsOpen) {
  constexpr unsigned kCtrlAlt = platform::kModCtrl | platform::kModAlt;
  // The door is open 3.7 s after the start; the middle of the right arrow chooses Afrikaans.
  h.video.Wait(4000).Click(202 + 184 + 93, 211 + 15 + 48).Wait(100).Then([&] {
    ASSERT_NE(h.app.top_modal(), nullptr) << "the name entry is open";
  });
  h.video.Key(platform::Key::kT, kCtrlAlt).Wait(2000);
  EXPECT_EQ(RunProgram(), kTeacherExitStatus);
}

// Each case spoils the hold in one way and then closes the window. Status 0 shows that the run
// ended by that close, since the exit key would have given kTeacherExitStatus.
TEST_F(LifecycleTest, OnlyTheCombinationHeldWithoutABreakEndsTheMenu) {
  constexpr unsigned kCtrlAlt = platform::kModCtrl | platform::kModAlt;
  // A label for the failure trace, and the piece of script that goes between start-up and the
  // closing of the window.
  struct Case {
    const char* what;
    std::function<void(platform::HeadlessVideo&)> keys;
  };
  const std::vector<Case> cases = {
      {"released after 1.9 s, pressed again",
       [](platform::HeadlessVideo& v) {
         // Two holds of 1900 ms make 3800 in all, but neither reaches 2000, so the release has to
         // set the count back to zero.
         v.Key(platform::Key::kT, kCtrlAlt)
             .Wait(1900)
             .KeyUp(platform::Key::kT, kCtrlAlt)
             .Key(platform::Key::kT, kCtrlAlt)
             .Wait(1900);
       }},
      {"Ctrl let go",
       [](platform::HeadlessVideo& v) {
         // No key is named in this release, only the modifier that remains, Alt. T itself stays
         // down for 1000 + 1500 = 2500 ms, so only the missing Ctrl can stop the exit.
         v.Key(platform::Key::kT, kCtrlAlt)
             .Wait(1000)
             .KeyUp(platform::Key::kNone, platform::kModAlt)
             .Wait(1500);
       }},
      {"another key between",
       [](platform::HeadlessVideo& v) {
         // T is never released, yet R pressed after 1000 ms must break the hold; otherwise it
         // would complete during the next 1500 ms.
         v.Key(platform::Key::kT, kCtrlAlt).Wait(1000).Key(platform::Key::kR, kCtrlAlt).Wait(1500);
       }},
      {"with Shift too",
       [](platform::HeadlessVideo& v) {
         // The modifiers must match exactly: one too many spoils the combination just as one too
         // few does in the next case.
         v.Key(platform::Key::kT, kCtrlAlt | platform::kModShift).Wait(2500);
       }},
      {"without Alt",
       [](platform::HeadlessVideo& v) { v.Key(platform::Key::kT, platform::kModCtrl).Wait(2500); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An application is run to its end once, so each case gets a new one. The music device must be
    // new as well, because the fixture's posts to h.app.
    testing::HeadlessApp fresh;
    platform::FakeMusicDevice fresh_music{
        [&fresh](std::function<void()> work) { fresh.app.Post(work); }};
    Services services{desktop, system, wave_output, fresh_music, random, launcher, display};
    fresh.video.Wait(100);
    c.keys(fresh.video);
    fresh.video.CloseTopWindow();
    EXPECT_EQ(RunMenuProgram(fresh.app, services, guard, "vonkel", settings), 0);
  }
}

TEST_F(LifecycleTest, ConfiguredTeacherExitKeyReplacesTheDefaultAndNoneTurnsItOff) {
  settings.teacher_exit_key =
      KeyCombination{platform::kModCtrl | platform::kModShift, platform::Key::kDigit7};
  h.video.Wait(100)
      .Key(platform::Key::kT, platform::kModCtrl | platform::kModAlt)
      .Wait(2500)
      .Key(platform::Key::kDigit7, platform::kModCtrl | platform::kModShift)
      .Wait(2000);
  EXPECT_EQ(RunProgram(), kTeacherExitStatus);

  // An empty setting means no exit key at all. The default combination is held for 2500 ms without
  // effect, and the run ends with status 0 when the window closes.
  settings.teacher_exit_key.reset();
  testing::HeadlessApp fresh;
  platform::FakeMusicDevice fresh_music{
      [&fresh](std::function<void()> work) { fresh.app.Post(work); }};
  Services services{desktop, system, wave_output, fresh_music, random, launcher, display};
  fresh.video.Wait(100)
      .Key(platform::Key::kT, platform::kModCtrl | platform::kModAlt)
      .Wait(2500)
      .CloseTopWindow();
  EXPECT_EQ(RunMenuProgram(fresh.app, services, guard, "vonkel", settings), 0);
}

TEST_F(LifecycleTest, LeftHandedSwapIsUndoneAtTheEnd) {
  // The swap is made from inside the running program, so it is in force when the close begins and
  // shutdown has to undo it.
  h.video.Wait(10).Then([&] { desktop.SwapMouseButtons(); }).CloseTopWindow();
  RunProgram();
  EXPECT_FALSE(desktop.buttons_swapped);
}

TEST_F(LifecycleTest, WithoutPanelsNothingIsShownOrHidden) {
  desktop.has_panels = false;
  // Starts as false, so the check below also fails if the script step never ran.
  bool visible_while_running = false;
  h.video.Wait(10).Then([&] { visible_while_running = desktop.panels_visible; }).CloseTopWindow();
  RunProgram();
  // Index 1 follows GrabHotKey. The program asks for the panels to be hidden even here; it is the
  // desktop without panels that leaves the state unchanged.
  EXPECT_EQ(desktop.calls[1], "HidePanels");
  EXPECT_TRUE(visible_while_running);
  EXPECT_TRUE(desktop.panels_visible);
}

TEST_F(LifecycleTest, SecondCopyBringsTheFirstForwardAndTouchesNothing) {
  // No script is queued. A second copy must return without waiting for input; if it entered its
  // main loop, RunProgram would report that the script had ended.
  guard.lock_taken_by_other = true;
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(guard.brought_forward_title, "Vonkel Gr 0-1");
  EXPECT_TRUE(desktop.calls.empty()) << "a second copy leaves the desktop as it found it";
  EXPECT_TRUE(h.video.windows().empty()) << "no window of its own";
}

TEST_F(LifecycleTest, NoUsableModeShowsTheMessageThenClosesAfterItIsDismissed) {
  // A screen smaller than 800 x 600 with no 800 x 600 mode at all: both attempts fail.
  display.current = {60, 640, 480, 32};
  std::int64_t dismissed = -1;
  h.video.Wait(50)
      .Then([&] {
        ASSERT_EQ(h.app.shown_messages().size(), 1u);
        EXPECT_EQ(h.app.shown_messages()[0].text,
                  "This program requires a screen resolution of at least 800x600 @ 16bit colour. "
                  "Please update your display drivers.");
        EXPECT_EQ(h.video.FindWindow("Vonkel Gr 0-1"), h.video.TopWindow())
            << "message first: the menu window is not up yet, only the box";
        // Virtual time just before Enter dismisses the box. The closing delay of 2200 ms is
        // measured from here: at 2199 the program must still run, and the script lasts only 2 ms
        // more, to 2201.
        dismissed = h.now();
      })
      .Key(platform::Key::kEnter)
      .Wait(2199)
      .Then([&] {
        const auto* window = h.video.FindWindow("Vonkel Gr 0-1");
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->visible);
        EXPECT_EQ(window->bounds.width, 790) << "the design size after the failure path";
        EXPECT_FALSE(h.app.terminated());
      })
      .Wait(2);
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_GE(h.now() - dismissed, 2200);
  EXPECT_TRUE(desktop.panels_visible);
  EXPECT_EQ(desktop.calls.back(), "ReleaseHotKey");
}

TEST_F(LifecycleTest, CloseRequestedWhileTheStartUpMessageIsUpEndsTheProgramAtOnce) {
  // The start-up message comes before the menu window exists; SIGTERM arrives meanwhile, and
  // nobody is there to dismiss the box. The screen is smaller than 800 x 600.
  display.current = {60, 640, 480, 32};
  std::int64_t requested = -1;
  h.video.Wait(50)
      .Then([&] {
        ASSERT_EQ(h.app.shown_messages().size(), 1u) << "the box is up";
        EXPECT_FALSE(desktop.panels_visible);
        // The script leaves 5000 ms after the request, more than the 2200 ms timer needs. A close
        // that came only from the timer would thus end the program normally and be caught by the
        // elapsed-time check below.
        requested = h.now();
        RequestMainWindowClose(h.app);
      })
      .Wait(5000);
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_LT(h.now() - requested, 100) << "closed at once, not by the 2200 ms timer";
  EXPECT_EQ(h.app.shown_messages().size(), 1u) << "no other box came up on the way out";
  EXPECT_TRUE(desktop.panels_visible);
  EXPECT_FALSE(desktop.buttons_swapped);
}

TEST_F(LifecycleTest, CloseRequestedWhileTheMusicQuestionIsUpEndsTheProgramKeepingTheMusic) {
  // A first track the synthesiser cannot play: the question about removing the music comes
  // up as the menu starts.
  std::filesystem::create_directories(package / "Music");
  std::ofstream(package / "Music" / "vonkel.mid") << "not a MIDI file";
  // Must be set before RunProgram, because the first track is opened while the menu starts.
  music.CheckFilesOnOpen();
  std::int64_t requested = -1;
  h.video.Wait(50)
      .Then([&] {
        ASSERT_EQ(h.app.shown_messages().size(), 1u) << "the question is up";
        EXPECT_EQ(h.app.shown_messages()[0].kind, ui::MessageKind::kConfirmation);
        requested = h.now();
        RequestMainWindowClose(h.app);
      })
      .Wait(5000);
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_LT(h.now() - requested, 100);
  // Closing the program over an open question must count as refusing it.
  EXPECT_TRUE(std::filesystem::exists(package / "Music" / "vonkel.mid")) << "nothing removed";
  EXPECT_TRUE(desktop.panels_visible);
  EXPECT_FALSE(desktop.buttons_swapped);
}

// A link that points at itself is a POSIX way to make a file no one can open.
#ifndef _WIN32
TEST_F(LifecycleTest, ErrorInsideStartUpIsShownAndTheWindowStaysAtItsDesignSize) {
  // A settings file that cannot be opened (a folder or a pipe would only count as damaged):
  // here a link that points at itself.
  std::filesystem::create_symlink("displaysettings.txt", package / "displaysettings.txt");
  // Unlike the path without a usable mode, the menu stays up after this box is dismissed, so the
  // script has to close the window itself.
  h.video.Wait(50)
      .Then([&] {
        ASSERT_EQ(h.app.shown_messages().size(), 1u);
        EXPECT_EQ(h.app.shown_messages()[0].kind, ui::MessageKind::kError);
        EXPECT_NE(h.app.shown_messages()[0].text.find("displaysettings.txt"), std::string::npos);
      })
      .Key(platform::Key::kEnter)
      .Wait(50)
      .Then([&] {
        const auto* window = h.video.FindWindow("Vonkel Gr 0-1");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->bounds.width, 790);
        EXPECT_FALSE(desktop.panels_visible) << "steps done before the error stay in effect";
      })
      .CloseTopWindow();
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_TRUE(desktop.panels_visible) << "and are undone at shutdown";
  EXPECT_FALSE(desktop.buttons_swapped);
}
#endif

TEST_F(LifecycleTest, WindowIsCentredOnALargerScreen) {
  // The test builds its own application because it needs a larger screen than h is used with. The
  // fake display still reports 800 x 600; the window's position follows the video's screen.
  platform::VirtualClock clock;
  platform::HeadlessVideo video(clock, {0, 0, 1024, 768});
  ui::Application app(video, clock, vonkel::testing::MakeScheduledIntervalWaiter);
  Services services = MakeServices();
  video.Wait(10)
      .Then([&] {
        const auto* window = video.FindWindow("Vonkel Gr 0-1");
        ASSERT_NE(window, nullptr);
        // The space left over is halved: (1024 - 800) / 2 = 112 across and (768 - 600) / 2 = 84
        // down.
        EXPECT_EQ(window->bounds.left, 112);
        EXPECT_EQ(window->bounds.top, 84);
      })
      .CloseTopWindow();
  RunMenuProgram(app, services, guard, "vonkel");
}

// A larger screen that is not switched: how the menu meets it, by the package's file and the
// administrator's choice.
struct LargerScreenCase {
  // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
  // underscores.
  const char* name;
  const char* settings_file;            // nullptr: no displaysettings.txt (the switch is wanted)
  std::optional<ScreenSetting> choice;  // the configuration's screen line
  // The expected outcome: true if the picture is enlarged to fill the screen, false if the window
  // is centred at its own size.
  bool scaled;
  const char* stderr_line;  // a part of the one line written, or nullptr for none
};

// GoogleTest finds this by argument-dependent lookup. Without it, a failure would print the raw
// bytes of the struct, pointers included.
void PrintTo(const LargerScreenCase& c, std::ostream* out) {
  *out << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from LifecycleTest.
class LargerScreenTest : public LifecycleTest,
                         public ::testing::WithParamInterface<LargerScreenCase> {};

TEST_P(LargerScreenTest, MeetsTheScreenAsChosen) {
  const LargerScreenCase& c = GetParam();
  // 1024 x 768 offering no 800 x 600 mode.
  platform::VirtualClock clock;
  platform::HeadlessVideo video(clock, {0, 0, 1024, 768});
  ui::Application app(video, clock, vonkel::testing::MakeScheduledIntervalWaiter);
  app.title = "Vonkel Gr 0-1";
  display.current = {60, 1024, 768, 32};
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // program reads it.
  if (c.settings_file != nullptr) std::ofstream(package / "displaysettings.txt") << c.settings_file;
  Services services = MakeServices();
  Settings configured;
  configured.screen = c.choice;
  video.Wait(50)
      .Then([&] {
        EXPECT_TRUE(app.shown_messages().empty()) << "no message: the menu starts";
        const auto* window = video.FindWindow("Vonkel Gr 0-1");
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->visible);
        // The width is 800 in both outcomes: enlarging changes the scale of the whole screen, not
        // the window's size in design units.
        EXPECT_EQ(window->bounds.width, 800);
        if (c.scaled) {
          EXPECT_EQ(window->bounds.left, 0) << "at the corner of the enlarged design screen";
        } else {
          EXPECT_EQ(window->bounds.left, 112) << "centred, at its own size";
        }
      })
      .CloseTopWindow();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunMenuProgram(app, services, guard, "vonkel", configured), 0);
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(video.scaled_to().has_value(), c.scaled);
  if (c.scaled) {
    // 1024 / 800 and 768 / 600 are both 1.28, so the enlarged picture fills the screen with no
    // border.
    EXPECT_EQ(video.scaled_to()->width, 1024);
  }
  if (c.stderr_line == nullptr) {
    EXPECT_EQ(written, "");
  } else {
    EXPECT_NE(written.find(c.stderr_line), std::string::npos) << written;
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
  }
  EXPECT_TRUE(display.applied.empty()) << "nothing to switch to";
}

// The configured choice goes before the file: with "SET=NO" a chosen switch is still attempted,
// and with no file a chosen centring prevents it. Only without a choice does the file decide. A
// line is written just where a switch was wanted and could not be made, and the menu is then
// enlarged instead.
INSTANTIATE_TEST_SUITE_P(
    Settings, LargerScreenTest,
    ::testing::Values(
        LargerScreenCase{"switch_wanted_but_impossible", nullptr, std::nullopt, true,
                         "1024x768 screen cannot be switched to 800x600; the menu is enlarged"},
        LargerScreenCase{"switch_off", "SET=NO\n", std::nullopt, false, nullptr},
        LargerScreenCase{"switch_off_scaling_chosen", "SET=NO\n", ScreenSetting::kScale, true,
                         nullptr},
        LargerScreenCase{"centring_chosen", nullptr, ScreenSetting::kCentre, false, nullptr},
        LargerScreenCase{"switch_chosen_but_impossible", "SET=NO\n", ScreenSetting::kSwitch, true,
                         "cannot be switched"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, AWindowSystemThatCannotScaleCentresTheMenuAndSaysSo) {
  platform::VirtualClock clock;
  platform::HeadlessVideo video(clock, {0, 0, 1024, 768});
  // With scaling refused, the chosen kScale falls back to centring, so the left edge is again
  // (1024 - 800) / 2 = 112. The menu still starts, and the reason goes to stderr.
  video.can_scale = false;
  ui::Application app(video, clock, vonkel::testing::MakeScheduledIntervalWaiter);
  display.current = {60, 1024, 768, 32};
  Services services = MakeServices();
  Settings configured;
  configured.screen = ScreenSetting::kScale;
  video.Wait(10)
      .Then([&] {
        const auto* window = video.FindWindow("Vonkel Gr 0-1");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->bounds.left, 112);
      })
      .CloseTopWindow();
  ::testing::internal::CaptureStderr();
  RunMenuProgram(app, services, guard, "vonkel", configured);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot be enlarged"), std::string::npos);
}

}  // namespace
}  // namespace vonkel::app
