// The real program on Xorg with the dummy driver at 1024x768 (openbox, a tint2 panel), without a
// display settings file: the screen is switched to 800x600, every window of the menu covers it
// exactly, the panel stays out of sight (also the new window tint2 makes after the switch), and
// the end, or a kill, puts the earlier mode back.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/x_session.h"

namespace vonkel::live {
namespace {

// Checks a change of screen mode by asking xwininfo for the size of the root window and for the
// place of each menu window. The fixture insists on 1024x768 before the menu starts, so that
// 800x600 proves the switch and a return to 1024x768 proves the restoring. Both tests wait for the
// switched size before they go on to a signal. Text from xwininfo passes through Field into
// Geometry, which is compared as a whole.
constexpr const char* kTitle = "Vonkel Gr 0-1";

struct Geometry {
  // The defaults equal what Field returns for a missing line, so a window that could not be read
  // does not compare equal to a real screen.
  int left = -1, top = -1, width = -1, height = -1;
  bool operator==(const Geometry&) const = default;
};

// Lets failure messages show a geometry in the usual X form, such as 800x600+0+0.
std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << g.width << "x" << g.height << "+" << g.left << "+" << g.top;
}

int Field(const std::string& info, const char* name) {
  std::smatch match;
  // The name becomes part of the pattern, so it must not hold characters special to a regex. For
  // "Width", the line "Width: 800" gives 800; the optional minus also accepts positions left of or
  // above the screen.
  const std::regex pattern(std::string(name) + R"(:\s+(-?\d+))");
  return std::regex_search(info, match, pattern) ? std::stoi(match[1].str()) : -1;
}

Geometry GeometryOf(XSession& x, unsigned long window) {
  // The absolute corner is measured from the root window, so a frame put around the window by the
  // window manager does not distort it.
  const std::string info = x.Run({"xwininfo", "-id", HexWindowId(window)}).output;
  return {Field(info, "Absolute upper-left X"), Field(info, "Absolute upper-left Y"),
          Field(info, "Width"), Field(info, "Height")};
}

Geometry RootGeometry(XSession& x) {
  const std::string info = x.Run({"xwininfo", "-root"}).output;
  return {0, 0, Field(info, "Width"), Field(info, "Height")};
}

// Every panel window on the screen, listed by the window manager or not.
std::vector<unsigned long> ViewablePanels(XSession& x) {
  std::vector<unsigned long> panels;
  // Matches only lines where an id comes first after the indent, as in the tree's window entries.
  // A line such as "Root window id: 0x50e" starts with words and is passed over.
  static const std::regex kId(R"(^\s+(0x[0-9a-f]+) )");
  std::stringstream tree(x.Run({"xwininfo", "-root", "-tree"}).output);
  for (std::string line; std::getline(tree, line);) {
    std::smatch match;
    if (!std::regex_search(line, match, kId)) continue;
    const unsigned long window = std::stoul(match[1].str(), nullptr, 16);
    // A dock that exists but is not mapped does not count, so a hidden panel leaves the result
    // empty.
    if (x.Property(window, "_NET_WM_WINDOW_TYPE").find("_DOCK") != std::string::npos &&
        x.IsViewable(window)) {
      panels.push_back(window);
    }
  }
  return panels;
}

class MenuDisplaySwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "Xorg with the dummy driver needs root";
    const std::string missing = XSession::MissingPrograms(
        {"Xorg", "openbox", "tint2", "xdotool", "xwininfo", "xprop", "sh"});
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
    x_ = std::make_unique<XSession>(
        XSessionOptions{.window_manager = true, .panel = true, .dummy_xorg = true});
    ASSERT_TRUE(x_->running()) << x_->error();
    ASSERT_EQ(RootGeometry(*x_), (Geometry{0, 0, 1024, 768}));
    package_ = x_->folder() + "/package";
    std::filesystem::create_directories(package_ + "/shared");
  }

  pid_t StartMenu() {
    // No displaysettings.txt in the package: the display is switched.
    const pid_t menu =
        x_->Start({"sh", "-c", "cd \"$0\" && ALLUSERSPROFILE=\"$0/shared\" exec \"$1\"", package_,
                   VONKEL_EXE});
    EXPECT_GT(menu, 0);
    EXPECT_TRUE(XSession::WaitUntil([&] { return !x_->ClientsTitled(kTitle).empty(); },
                                    std::chrono::seconds(20)));
    return menu;
  }

  std::unique_ptr<XSession> x_;
  std::string package_;
};

TEST_F(MenuDisplaySwitchTest, EveryWindowCoversTheSwitchedScreenAndThePanelStaysHidden) {
  const pid_t menu = StartMenu();
  const Geometry screen{0, 0, 800, 600};
  ASSERT_TRUE(XSession::WaitUntil([&] { return RootGeometry(*x_) == screen; }))
      << RootGeometry(*x_);
  const unsigned long menu_window = x_->ClientsTitled(kTitle).front();
  EXPECT_TRUE(XSession::WaitUntil([&] { return GeometryOf(*x_, menu_window) == screen; }))
      << "menu window at " << GeometryOf(*x_, menu_window);
  // Over the whole switched screen, it asks the window manager for the full-screen state
  // (read against the screen as switched, not as Xlib first knew it).
  EXPECT_NE(x_->Property(menu_window, "_NET_WM_STATE").find("_NET_WM_STATE_FULLSCREEN"),
            std::string::npos)
      << x_->Property(menu_window, "_NET_WM_STATE");

  // The door opens; the right-hand arrow brings the name window.
  std::this_thread::sleep_for(std::chrono::milliseconds(4500));
  EXPECT_TRUE(ViewablePanels(*x_).empty()) << "no panel shows while the menu runs";
  x_->Run({"xdotool", "mousemove", "479", "274", "sleep", "0.3", "click", "1"});
  ASSERT_TRUE(XSession::WaitUntil([&] { return x_->ClientsTitled(kTitle).size() == 2; }));
  for (unsigned long window : x_->ClientsTitled(kTitle)) {
    if (window == menu_window) continue;
    EXPECT_TRUE(XSession::WaitUntil([&] { return GeometryOf(*x_, window) == screen; }))
        << "name window at " << GeometryOf(*x_, window);
  }
  EXPECT_TRUE(ViewablePanels(*x_).empty()) << "no panel shows while the menu runs";

  ASSERT_EQ(::kill(menu, SIGTERM), 0);
  EXPECT_TRUE(XSession::WaitUntil(
      [&] {
        return RootGeometry(*x_) == (Geometry{0, 0, 1024, 768});
      },
      std::chrono::seconds(10)))
      << "the earlier mode is back";
  EXPECT_TRUE(XSession::WaitUntil([&] { return !ViewablePanels(*x_).empty(); }))
      << "the panel is back";
  x_->Stop(menu);
}

TEST_F(MenuDisplaySwitchTest, KilledMenuGetsTheEarlierModeBack) {
  const pid_t menu = StartMenu();
  // The kill must come after the switch. Before it, the screen would still be 1024x768 and the
  // check below would pass with nothing put back.
  ASSERT_TRUE(XSession::WaitUntil([&] { return RootGeometry(*x_) == (Geometry{0, 0, 800, 600}); }));
  ASSERT_EQ(::kill(menu, SIGKILL), 0);
  // SIGKILL gives the menu no chance to reset the mode itself, so this waits for the work to be
  // done from outside it.
  EXPECT_TRUE(XSession::WaitUntil(
      [&] {
        return RootGeometry(*x_) == (Geometry{0, 0, 1024, 768});
      },
      std::chrono::seconds(5)))
      << RootGeometry(*x_);
  EXPECT_TRUE(XSession::WaitUntil([&] { return !ViewablePanels(*x_).empty(); }));
  x_->Stop(menu);
}

}  // namespace
}  // namespace vonkel::live
