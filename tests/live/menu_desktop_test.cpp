// The real program and the desktop it takes over: what is put back when it is killed, a close
// request during its start, a second start while a modal window is up, and the arguments and
// environment it refuses or answers without touching the desktop.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/x11_desktop.h"
#include "support/x_session.h"

namespace vonkel::live {
namespace {

// The name window carries this title too, so the tests count windows with it or compare their ids.
constexpr const char* kTitle = "Vonkel Gr 0-1";

void Pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Reads the window ids that follow the '#' in xprop's answer, in the order given: "# 0x1400003,
// 0x1600007" gives two ids. An answer without '#', as for a property that is not set, gives an
// empty list.
std::vector<unsigned long> WindowList(XSession& x, const std::string& property) {
  std::vector<unsigned long> ids;
  std::string text = x.Run({"xprop", "-root", property}).output;
  const std::size_t hash = text.find('#');
  if (hash == std::string::npos) return ids;
  std::stringstream list(text.substr(hash + 1));
  for (std::string item; std::getline(list, item, ',');) {
    const std::size_t at = item.find("0x");
    // Base 16 accepts the 0x prefix, and the conversion stops at the first character that is no
    // digit, such as the line's end.
    if (at != std::string::npos) ids.push_back(std::stoul(item.substr(at), nullptr, 16));
  }
  return ids;
}

class MenuDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing =
        XSession::MissingPrograms({"Xvfb", "openbox", "tint2", "xdotool", "xmodmap", "xprop"});
    // Skipping returns from SetUp and keeps the test's body from running, so the session, still
    // null here, is not used.
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
    x_ = std::make_unique<XSession>(XSessionOptions{.window_manager = true, .panel = true});
    ASSERT_TRUE(x_->running()) << x_->error();
    // The panel's windows are noted while they are on show; the same ids are later checked for
    // being hidden and for coming back.
    docks_ = x_->DockWindows();
    ASSERT_TRUE(x_->AllViewable(docks_));
  }

  // Starts the menu and waits for its window and for the panel to be hidden.
  pid_t StartMenu() {
    // The checks in this function do not stop the test, because a function that returns a value
    // cannot use the ASSERT macros. The caller gets the process id even when no window came up,
    // and has to stop the process itself.
    const pid_t menu = x_->Start({VONKEL_EXE});
    EXPECT_GT(menu, 0);
    EXPECT_TRUE(XSession::WaitUntil([&] { return !x_->ClientsTitled(kTitle).empty(); },
                                    std::chrono::seconds(20)))
        << "the menu window did not appear";
    EXPECT_TRUE(XSession::WaitUntil([&] { return x_->NoneViewable(docks_); }));
    return menu;
  }

  // From the start to the name screen: the door opens, then the right-hand arrow.
  void GoToNameScreen() {
    // The click goes to a fixed place on the screen, so the door has to be open by then.
    Pause(4500);
    x_->Run({"xdotool", "mousemove", "479", "274", "sleep", "0.3", "click", "1"});
    // Menu and name window share one title, so a count of two means that the name window is up.
    EXPECT_TRUE(XSession::WaitUntil([&] { return x_->ClientsTitled(kTitle).size() == 2; }))
        << "the name window came up";
    Pause(500);
  }

  // True when the panel is on show and the first and third pointer buttons have their usual
  // numbers. A left-handed mapping of 3 2 1 fails on both buttons.
  bool DesktopGivenBack() {
    return x_->AllViewable(docks_) && x_->PointerMapping().at(0) == 1 &&
           x_->PointerMapping().at(2) == 3;
  }

  std::unique_ptr<XSession> x_;
  std::vector<unsigned long> docks_;
};

// On the door screen only the panel needs putting back; on the left-handed name screen the pointer
// buttons do as well.
enum class KilledOn { kDoorScreen, kNameScreenLeftHanded };

class MenuKilledTest : public MenuDesktopTest, public ::testing::WithParamInterface<KilledOn> {};

TEST_P(MenuKilledTest, KilledMenuLeavesTheDesktopAsItWas) {
  const pid_t menu = StartMenu();
  if (GetParam() == KilledOn::kDoorScreen) {
    Pause(4500);
  } else {
    GoToNameScreen();
    x_->Run({"xdotool", "type", "--delay", "80", "thandi"});
    Pause(500);
    x_->Run({"xdotool", "mousemove", "506", "403", "sleep", "0.5", "click", "1"});
    Pause(1500);
    x_->Run({"xdotool", "key", "Return"});
    // The buttons must be seen swapped before the kill, or the check for their return would pass
    // with nothing put back.
    ASSERT_TRUE(XSession::WaitUntil([&] { return x_->PointerMapping().at(0) == 3; }))
        << "the left hand was chosen";
  }
  // The menu must still run with the panel hidden; otherwise the desktop could already be back
  // before the kill.
  ASSERT_FALSE(ProcessEnded(menu));
  ASSERT_TRUE(x_->NoneViewable(docks_));

  // SIGKILL cannot be caught, so no handler or destructor of the menu runs, and the desktop has to
  // be put back from outside that process.
  ASSERT_EQ(::kill(menu, SIGKILL), 0);
  EXPECT_TRUE(XSession::WaitUntil([&] { return DesktopGivenBack(); }, std::chrono::seconds(2)))
      << "panel and buttons are back within two seconds";
  x_->Stop(menu);
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuKilledTest,
                         ::testing::Values(KilledOn::kDoorScreen, KilledOn::kNameScreenLeftHanded),
                         [](const ::testing::TestParamInfo<KilledOn>& info) {
                           // The name becomes part of the test's name, where only letters, digits
                           // and underscores may be used.
                           return info.param == KilledOn::kDoorScreen ? "DoorScreen"
                                                                      : "NameScreenLeftHanded";
                         });

// The take-over follows the first picture, which does not wait for it: within a second of the
// window, the panel is hidden and the hot key is held (it is grabbed before the panel goes).
TEST_F(MenuDesktopTest, DesktopIsTakenOverWithinASecondOfTheWindow) {
  // StartMenu is not used here because it waits for the panel itself, with another time limit; the
  // second has to count from the window's appearance.
  const pid_t menu = x_->Start({VONKEL_EXE});
  ASSERT_TRUE(XSession::WaitUntil([&] { return !x_->ClientsTitled(kTitle).empty(); },
                                  std::chrono::seconds(20)))
      << "the menu window did not appear";
  EXPECT_TRUE(
      XSession::WaitUntil([&] { return x_->NoneViewable(docks_); }, std::chrono::seconds(1)))
      << "the panel is hidden within a second";
  // A second connection to the same display tries to grab the same key. X gives a key combination
  // to one client at a time, so a failed grab shows that another client holds it. No further wait
  // is needed, since the key is grabbed before the panel goes.
  platform::X11Desktop latecomer(x_->display());
  latecomer.GrabHotKey();
  EXPECT_FALSE(latecomer.hot_key_held()) << "the menu holds Ctrl+Alt+Z";
  latecomer.ReleaseHotKey();
  ASSERT_FALSE(ProcessEnded(menu));
  x_->Stop(menu);
  EXPECT_TRUE(XSession::WaitUntil([&] { return DesktopGivenBack(); }));
}

TEST_F(MenuDesktopTest, CloseRequestDuringTheStartIsNeverLost) {
  // The delays spread the signal over the start, from a process that has barely begun to one that
  // may already have its window. At each of them the menu must end and the desktop must be as
  // before.
  for (int delay_ms : {0, 2, 10, 30, 60, 100, 200, 400, 800}) {
    SCOPED_TRACE("SIGTERM " + std::to_string(delay_ms) + " ms after the start");
    const pid_t menu = x_->Start({VONKEL_EXE});
    ASSERT_GT(menu, 0);
    Pause(delay_ms);
    ASSERT_EQ(::kill(menu, SIGTERM), 0);
    EXPECT_TRUE(XSession::WaitUntil([&] { return ProcessEnded(menu); }, std::chrono::seconds(15)))
        << "the menu did not end";
    EXPECT_TRUE(XSession::WaitUntil([&] { return DesktopGivenBack(); }));
    x_->Stop(menu);
  }
}

TEST_F(MenuDesktopTest, SecondStartBringsTheModalWindowForwardNotTheMenuBelowIt) {
  const pid_t menu = StartMenu();
  // Taken while the menu's window is the only one with this title; afterwards the id is what tells
  // it from the name window.
  const unsigned long menu_window = x_->ClientsTitled(kTitle).front();
  GoToNameScreen();
  std::vector<unsigned long> windows = x_->ClientsTitled(kTitle);
  ASSERT_EQ(windows.size(), 2u);
  const unsigned long name_window = windows[0] == menu_window ? windows[1] : windows[0];

  // Something else comes to the front meanwhile.
  const pid_t other = x_->Start({"xlogo", "-title", "other", "-geometry", "300x300+0+0"});
  ASSERT_TRUE(XSession::WaitUntil([&] { return x_->ClientTitled("other").has_value(); }));
  const unsigned long other_window = *x_->ClientTitled("other");
  // With --sync the command returns once the other window is active, so the second start really
  // finds something else in front.
  x_->Run({"xdotool", "windowactivate", "--sync", HexWindowId(other_window)});

  // Run returns when the second process ends: it must finish with success by itself while the
  // first menu goes on running.
  EXPECT_EQ(x_->Run({VONKEL_EXE}, std::chrono::seconds(20)).exit_code, 0);
  auto on_top = [&] {
    // This property lists the windows from bottom to top, so the last one is the topmost.
    const std::vector<unsigned long> stacking = WindowList(*x_, "_NET_CLIENT_LIST_STACKING");
    return !stacking.empty() && stacking.back() == name_window;
  };
  EXPECT_TRUE(XSession::WaitUntil(on_top)) << "the name window is on top";
  EXPECT_TRUE(XSession::WaitUntil([&] {
    return WindowList(*x_, "_NET_ACTIVE_WINDOW") == std::vector<unsigned long>{name_window};
  })) << "and takes the input";
  x_->Stop(other);
  x_->Stop(menu);
}

TEST_F(MenuDesktopTest, HelpAndVersionAnswerWithoutTouchingTheDesktop) {
  // The buttons are swapped beforehand, so that a program that resets them to the usual order
  // would be noticed: the first button would then read 1 instead of 3.
  x_->Run({"xmodmap", "-e", "pointer = 3 2 1"});
  struct Case {
    const char* argument;
    const char* expected;
  };
  for (const Case& c : {Case{"--help", "Usage: vonkel"}, Case{"--version", "vonkel 0."}}) {
    SCOPED_TRACE(c.argument);
    const CommandResult result = x_->Run({VONKEL_EXE, c.argument});
    EXPECT_EQ(result.exit_code, 0);
    // Searching backwards from position 0 can only match at the very start, so this tests how the
    // output begins. For the version, anything may follow "vonkel 0.".
    EXPECT_EQ(result.output.rfind(c.expected, 0), 0u) << result.output;
    EXPECT_TRUE(x_->AllViewable(docks_));
    EXPECT_EQ(x_->PointerMapping().at(0), 3) << "the buttons are left alone";
    EXPECT_TRUE(x_->ClientsTitled(kTitle).empty());
  }
}

// The variable is removed for this one command, and exec replaces the shell, so the exit code is
// the menu's own.
TEST_F(MenuDesktopTest, WithoutADisplayTheMenuRefusesWithOneLine) {
  // Standard error is what `sh` hands on as output here.
  const CommandResult result =
      x_->Run({"env", "-u", "DISPLAY", "sh", "-c", "exec \"$0\" 2>&1", VONKEL_EXE},
              std::chrono::seconds(20));
  EXPECT_NE(result.exit_code, 0) << "it ended with an error (-1: it ran on, unseen)";
  EXPECT_NE(result.exit_code, -1);
  EXPECT_NE(result.output.find("vonkel: "), std::string::npos) << result.output;
  // The first line break must also be the last character. Empty output would pass here, as both
  // sides are then the largest size value, but it fails the check for "vonkel: " above.
  EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << "one line: " << result.output;
}

}  // namespace
}  // namespace vonkel::live
