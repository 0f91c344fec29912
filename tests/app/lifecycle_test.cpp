// Start-up and shutdown of the menu against a fake desktop, in virtual time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_entry.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_desktop.h"
#include "platform/fake/fake_process_launcher.h"
#include "support/fake_system_info.h"
#include "support/headless_app.h"
#include "ui/form.h"

namespace vonkel::app {
namespace {

using platform::FakeDesktop;
using platform::FakeInstanceGuard;

class LifecycleTest : public ::testing::Test {
 protected:
  int RunProgram() {
    Services services = MakeServices();
    int code = -1;
    try {
      code = RunMenuProgram(h.app, services, guard, "vonkel");
    } catch (const platform::ScriptFinished&) {
      ADD_FAILURE() << "the program was still running when the script ended";
    }
    return code;
  }

  Services MakeServices() { return {desktop, system, wave_output, music, random, launcher}; }

  struct FixedRandom : audio::RandomSource {
    int Draw(int) override { return 1; }
    void Reseed() override {}
  };

  testing::HeadlessApp h;
  platform::FakeWaveOutput wave_output;
  platform::FakeMusicDevice music{[this](std::function<void()> work) { h.app.Post(work); }};
  FixedRandom random;
  platform::FakeProcessLauncher launcher;
  FakeDesktop desktop;
  FakeInstanceGuard guard;
  testing::FakeSystemInfo system;
};

TEST_F(LifecycleTest, EveryDesktopChangeIsUndoneInOrder) {
  h.video.Wait(100)
      .Then([&] {
        EXPECT_FALSE(desktop.taskbar_visible);
        EXPECT_TRUE(desktop.hotkey_grabbed);
        const auto* window = h.video.FindWindow("Vonkel Gr 0-1");
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->visible);
        EXPECT_EQ(window->bounds.width, 800);
        EXPECT_EQ(window->bounds.height, 600);
        EXPECT_EQ(window->bounds.left, 0);
        EXPECT_EQ(window->bounds.top, 0);
      })
      .CloseTopWindow();
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(desktop.calls, (std::vector<std::string>{
                               "GrabHotKey",
                               "FindTaskbarWindow",
                               "ShowTaskbarWindow(1,false)",
                               "SetMouseButtonsSwapped(false)",  // activation
                               "SetMouseButtonsSwapped(false)",  // shutdown, in this order:
                               "ShowTaskbarWindow(1,true)",
                               "ReleaseHotKey",
                           }));
  EXPECT_TRUE(desktop.taskbar_visible);
  EXPECT_FALSE(desktop.buttons_swapped);
  EXPECT_FALSE(desktop.hotkey_grabbed);
  EXPECT_EQ(guard.lock_name, "vonkel");
}

TEST_F(LifecycleTest, LeftHandedSwapIsUndoneAtTheEnd) {
  h.video.Wait(10).Then([&] { desktop.SetMouseButtonsSwapped(true); }).CloseTopWindow();
  RunProgram();
  EXPECT_FALSE(desktop.buttons_swapped);
}

TEST_F(LifecycleTest, WithoutATaskbarNothingIsShownOrHidden) {
  desktop.has_taskbar = false;
  h.video.Wait(10).CloseTopWindow();
  RunProgram();
  EXPECT_EQ(desktop.calls[1], "FindTaskbarWindow");
  EXPECT_EQ(desktop.calls[2], "ShowTaskbarWindow(0,false)");
  EXPECT_TRUE(desktop.taskbar_visible);
}

TEST_F(LifecycleTest, SecondCopyBringsTheFirstForwardAndTouchesNothing) {
  guard.lock_taken_by_other = true;
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(guard.brought_forward_title, "Vonkel Gr 0-1");
  EXPECT_TRUE(desktop.calls.empty()) << "a second copy leaves the desktop as it found it";
  EXPECT_TRUE(h.video.windows().empty()) << "no window of its own";
}

TEST_F(LifecycleTest, WindowIsCentredOnALargerScreen) {
  platform::VirtualClock clock;
  platform::HeadlessVideo video(clock, {0, 0, 1024, 768});
  ui::Application app(video, clock, true);
  Services services = MakeServices();
  video.Wait(10)
      .Then([&] {
        const auto* window = video.FindWindow("Vonkel Gr 0-1");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->bounds.left, 112);
        EXPECT_EQ(window->bounds.top, 84);
      })
      .CloseTopWindow();
  RunMenuProgram(app, services, guard, "vonkel");
}

}  // namespace
}  // namespace vonkel::app
