// The real program on a real X server with a window manager and a panel: the desktop is taken
// over while it runs and given back when it is closed by a signal; a second copy only brings
// the first forward.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/x_session.h"

namespace vonkel::live {
namespace {

constexpr const char* kTitle = "Vonkel Gr 0-1";

class MenuProgramTest : public ::testing::TestWithParam<int> {};

TEST_P(MenuProgramTest, SignalClosesTheMenuAndGivesTheDesktopBack) {
  const std::string missing = XSession::MissingPrograms({"Xvfb", "openbox", "tint2", "xmodmap"});
  if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
  XSession x({.window_manager = true, .panel = true});
  ASSERT_TRUE(x.running()) << x.error();
  const auto docks = x.DockWindows();
  ASSERT_TRUE(x.AllViewable(docks));

  const pid_t menu = x.Start({VONKEL_EXE});
  ASSERT_GT(menu, 0);
  ASSERT_TRUE(XSession::WaitUntil([&] { return x.ClientTitled(kTitle).has_value(); },
                                  std::chrono::seconds(20)))
      << "the menu window did not appear";
  EXPECT_TRUE(XSession::WaitUntil([&] { return x.NoneViewable(docks); }))
      << "the panel is out of sight while the menu runs";
  EXPECT_EQ(x.PointerMapping().at(0), 1) << "normal buttons while it runs";

  // A second copy ends at once, without a window of its own.
  const CommandResult second = x.Run({VONKEL_EXE}, std::chrono::seconds(20));
  EXPECT_EQ(second.exit_code, 0);
  int copies = 0;
  for (unsigned long w : x.ClientWindows()) {
    if (x.Property(w, "_NET_WM_NAME").find(kTitle) != std::string::npos) ++copies;
  }
  EXPECT_EQ(copies, 1);

  // Someone swapped the buttons meanwhile; the end of the menu sets them back.
  x.Run({"xmodmap", "-e", "pointer = 3 2 1"});
  ASSERT_EQ(x.PointerMapping().at(0), 3);

  ASSERT_EQ(::kill(menu, GetParam()), 0);
  EXPECT_TRUE(XSession::WaitUntil([&] { return !x.ClientTitled(kTitle).has_value(); },
                                  std::chrono::seconds(10)))
      << "the menu closed on the signal";
  EXPECT_TRUE(XSession::WaitUntil([&] { return x.AllViewable(docks); })) << "the panel came back";
  EXPECT_EQ(x.PointerMapping().at(0), 1) << "buttons left unswapped";
  x.Stop(menu);
}

INSTANTIATE_TEST_SUITE_P(Signals, MenuProgramTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace vonkel::live

namespace vonkel::live {
namespace {

TEST(MenuProgramLeftHandTest, LButtonWithYesSwapsTheButtonsUntilTheMenuEnds) {
  const std::string missing = XSession::MissingPrograms({"Xvfb", "openbox", "xdotool", "xmodmap"});
  if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
  XSession x({.window_manager = true});
  ASSERT_TRUE(x.running()) << x.error();
  const pid_t menu = x.Start({VONKEL_EXE});
  ASSERT_TRUE(XSession::WaitUntil([&] { return x.ClientTitled(kTitle).has_value(); },
                                  std::chrono::seconds(20)));
  // The door opens 3.7 s after the start; then the right arrow, then the L button.
  std::this_thread::sleep_for(std::chrono::milliseconds(4500));
  x.Run({"xdotool", "mousemove", "479", "274", "sleep", "0.3", "click", "1"});
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  x.Run({"xdotool", "type", "--delay", "80", "thandi"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  x.Run({"xdotool", "mousemove", "506", "403", "sleep", "0.5", "click", "1"});
  // The confirmation box: Enter takes its default button, Yes.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  x.Run({"xdotool", "key", "Return"});
  EXPECT_TRUE(XSession::WaitUntil([&] { return x.PointerMapping().at(0) == 3; }))
      << "the buttons are swapped for the whole desktop";
  ASSERT_EQ(::kill(menu, SIGTERM), 0);
  EXPECT_TRUE(XSession::WaitUntil([&] { return !x.ClientTitled(kTitle).has_value(); },
                                  std::chrono::seconds(10)));
  EXPECT_TRUE(XSession::WaitUntil([&] { return x.PointerMapping().at(0) == 1; }))
      << "and unswapped when the menu ends";
  x.Stop(menu);
}

}  // namespace
}  // namespace vonkel::live
