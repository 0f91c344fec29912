// The real program on Wayland desktops, through their Xwayland: it covers the screen as a
// full-screen window, comes back in front after an activity and takes clicks again, is
// brought forward by a second start over another program's window, says once what such a
// desktop cannot give, and ends on SIGTERM with the buttons unswapped.
//
// Set VONKEL_LIVE_PICTURES to a folder to keep the menu's pictures at each step.

#include "live/support/wayland_desktop.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace vonkel::live {
namespace {

constexpr const char* kTitle = "Vonkel Gr 0-1";
constexpr const char* kActivityTitle = "Stand-in: reading";
constexpr const char* kWaylandNotice = "vonkel: on a Wayland desktop the menu cannot hide";
// The compositors' screens are the menu's own size, so that the window over the whole
// screen is the menu at its design size and design coordinates are screen coordinates.
constexpr int kWidth = 800, kHeight = 600;

void Pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A package with the reading activity (the stand-in, which ends on a click) and the switch
// to 800 x 600 wanted, which the screen already has.
std::filesystem::path MakePackage(const std::string& folder) {
  const std::filesystem::path package = std::filesystem::path(folder) / "package";
  std::filesystem::create_directories(package / "lees");
  std::filesystem::create_directories(package / "shared");
  std::filesystem::create_symlink(std::string(VONKEL_BINARY_DIR) + "/tools/standin/vonkel-standin",
                                  package / "lees/lees.exe");
  std::ofstream(package / "displaysettings.txt") << "SET=YES\n";
  return package;
}

class WaylandDesktopTest : public ::testing::TestWithParam<Compositor> {
 protected:
  void SetUp() override {
    const std::string missing = WaylandDesktop::MissingPrograms(GetParam());
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
    desktop_ = std::make_unique<WaylandDesktop>(GetParam(), kWidth, kHeight);
    ASSERT_TRUE(desktop_->running()) << desktop_->error();
    const char* pictures = std::getenv("VONKEL_LIVE_PICTURES");
    if (pictures != nullptr) pictures_ = pictures;
  }

  WaylandDesktop& desktop() { return *desktop_; }

  void Click(int x, int y) {
    desktop().Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "sleep", "0.3",
                   "click", "1"});
  }

  void Keep(unsigned long window, const std::string& step) {
    if (pictures_.empty()) return;
    desktop().SavePicture(window,
                          pictures_ + "/" + CompositorName(GetParam()) + "-" + step + ".png");
  }

  // Full screen: the window manager's state says so and the window covers the whole screen.
  ::testing::AssertionResult FullScreenInFront(unsigned long window) {
    const std::string state = desktop().Property(window, "_NET_WM_STATE");
    if (state.find("_NET_WM_STATE_FULLSCREEN") == std::string::npos) {
      return ::testing::AssertionFailure() << "not in the full-screen state: " << state;
    }
    if (state.find("_NET_WM_STATE_HIDDEN") != std::string::npos) {
      return ::testing::AssertionFailure() << "minimised: " << state;
    }
    const WindowGeometry screen = desktop().Screen();
    const WindowGeometry geometry = desktop().Geometry(window);
    if (!geometry.viewable || geometry.left != 0 || geometry.top != 0 ||
        geometry.width != screen.width || geometry.height != screen.height) {
      return ::testing::AssertionFailure()
             << "the window lies at " << geometry.left << "," << geometry.top << " "
             << geometry.width << "x" << geometry.height << (geometry.viewable ? "" : " unmapped")
             << " on a screen of " << screen.width << "x" << screen.height;
    }
    if (desktop().ActiveWindow() != window) {
      return ::testing::AssertionFailure()
             << "another window is active: " << HexWindowId(desktop().ActiveWindow());
    }
    return ::testing::AssertionSuccess();
  }

  // Clicks the reading tile and waits for the activity's window; then clicks it away.
  ::testing::AssertionResult VisitTheActivity(const std::string& step) {
    Click(613, 421);
    std::optional<unsigned long> activity;
    if (!XSession::WaitUntil(
            [&] { return (activity = desktop().WindowTitled(kActivityTitle)).has_value(); },
            std::chrono::seconds(20))) {
      return ::testing::AssertionFailure() << "the tile started no activity (" << step << ")";
    }
    Pause(1000);
    Keep(*activity, step + "-activity");
    const WindowGeometry geometry = desktop().Geometry(*activity);
    Click(geometry.left + geometry.width / 2, geometry.top + geometry.height / 2);
    if (!XSession::WaitUntil([&] { return !desktop().WindowTitled(kActivityTitle).has_value(); },
                             std::chrono::seconds(10))) {
      return ::testing::AssertionFailure()
             << "the activity did not end on a click (" << step << ")";
    }
    return ::testing::AssertionSuccess();
  }

 private:
  std::unique_ptr<WaylandDesktop> desktop_;
  std::string pictures_;
};

TEST_P(WaylandDesktopTest, FullScreenInFrontAfterEachActivityAndSecondStartEndsOnSigterm) {
  const std::filesystem::path package = MakePackage(desktop().folder());
  const std::string errors = desktop().folder() + "/menu-errors.txt";
  const pid_t menu = desktop().Start(
      // The activity waits for a click, the input to another program that the menu's coming
      // back must win over.
      {"sh", "-c",
       "cd \"$0\" && ALLUSERSPROFILE=\"$0/shared\" VONKEL_STANDIN_SECONDS=60 exec \"$1\" 2>\"$2\"",
       package.string(), VONKEL_EXE, errors});
  ASSERT_GT(menu, 0);
  std::optional<unsigned long> window;
  ASSERT_TRUE(
      XSession::WaitUntil([&] { return (window = desktop().WindowTitled(kTitle)).has_value(); },
                          std::chrono::seconds(30)))
      << "the menu window did not appear";
  EXPECT_TRUE(XSession::WaitUntil([&] { return bool(FullScreenInFront(*window)); }))
      << FullScreenInFront(*window).message();
  Pause(4500);  // the intro ends and the door opens
  Keep(*window, "1-door");

  Click(479, 274);  // the door's Afrikaans arrow: the name screen
  Pause(2000);
  desktop().Run({"xdotool", "type", "--delay", "80", "anna"});
  Pause(500);
  desktop().Run({"xdotool", "key", "Return"});
  Pause(1500);

  // Back in front after the activity, and the tiles answer again: a second visit.
  for (const std::string visit : {"2-first", "3-second"}) {
    ASSERT_TRUE(VisitTheActivity(visit));
    EXPECT_TRUE(XSession::WaitUntil([&] { return bool(FullScreenInFront(*window)); },
                                    std::chrono::seconds(5)))
        << "after the " << visit << " activity: " << FullScreenInFront(*window).message();
    Pause(700);
    Keep(*window, visit + "-back");
  }

  // Another program comes in front; a second start brings the menu forward and ends.
  const pid_t other = desktop().Start({"xlogo", "-geometry", "300x200+50+50"});
  std::optional<unsigned long> other_window;
  ASSERT_TRUE(XSession::WaitUntil(
      [&] {
        other_window = desktop().WindowTitled("xlogo");
        return other_window.has_value() && desktop().ActiveWindow() == *other_window;
      },
      std::chrono::seconds(10)))
      << "xlogo did not come in front";
  const CommandResult second =
      desktop().Run({"sh", "-c", "cd \"$0\" && exec \"$1\"", package.string(), VONKEL_EXE},
                    std::chrono::seconds(20));
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_TRUE(XSession::WaitUntil([&] { return bool(FullScreenInFront(*window)); }))
      << "after the second start: " << FullScreenInFront(*window).message();
  Keep(*window, "4-second-start");
  desktop().Stop(other);

  ASSERT_EQ(::kill(menu, SIGTERM), 0);
  EXPECT_TRUE(XSession::WaitUntil([&] { return ProcessEnded(menu); }, std::chrono::seconds(10)))
      << "the menu did not end on SIGTERM";
  EXPECT_FALSE(desktop().WindowTitled(kTitle).has_value()) << "its window is gone";
  EXPECT_EQ(desktop().PointerMapping().at(0), 1) << "buttons left unswapped";

  std::ifstream error_stream(errors);
  int notices = 0;
  for (std::string line; std::getline(error_stream, line);) {
    if (line.rfind(kWaylandNotice, 0) == 0) ++notices;
  }
  EXPECT_EQ(notices, 1) << "what the desktop cannot give is said once";
}

INSTANTIATE_TEST_SUITE_P(Compositors, WaylandDesktopTest,
                         ::testing::Values(Compositor::kMutter, Compositor::kWeston,
                                           Compositor::kKwin),
                         [](const ::testing::TestParamInfo<Compositor>& info) {
                           return std::string(CompositorName(info.param));
                         });

}  // namespace
}  // namespace vonkel::live
