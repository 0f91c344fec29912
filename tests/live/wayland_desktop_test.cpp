// The real program on Wayland desktops at 1920x1080, through their Xwayland: it covers the
// screen as a full-screen window with its picture enlarged to the screen's height between black
// bars, comes back in front after an activity and takes clicks on the enlarged picture again,
// is brought forward by a second start over another program's window, says once what such a
// desktop cannot give, and ends on SIGTERM with the buttons unswapped.
//
// Set VONKEL_LIVE_PICTURES to a folder to keep the screen at each step.

#include "live/support/wayland_desktop.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/screen_scaling.h"

namespace vonkel::live {
namespace {

constexpr const char* kTitle = "Vonkel Gr 0-1";
constexpr const char* kActivityTitle = "Stand-in: reading";
constexpr const char* kWaylandNotice = "vonkel: on a Wayland desktop the menu cannot hide";
// A monitor that cannot show 800x600: Xwayland refuses the switch, so the menu is enlarged.
constexpr int kWidth = 1920, kHeight = 1080;
constexpr const char* kEnlargedNotice = "cannot be switched to 800x600; the menu is enlarged";

struct Rgb {
  int red = 0, green = 0, blue = 0;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "rgb(" << c.red << "," << c.green << "," << c.blue << ")";
}

bool Near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
         std::abs(a.blue - b.blue) <= tolerance;
}

// The door picture's sky (top left) and grass (bottom left).
constexpr Rgb kSky{79, 195, 247}, kGrass{102, 187, 106}, kBlack{0, 0, 0};

void Pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A package with the reading activity (the stand-in, which ends on a click) and the switch
// to 800 x 600 wanted, which cannot be made.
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
  const platform::ScreenScaling& scaling() const { return scaling_; }

  void Click(int x, int y) {
    desktop().Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "sleep", "0.3",
                   "click", "1"});
  }

  // A point of the 800x600 design: the middle of the screen's pixels that show it.
  void ClickPicture(int design_x, int design_y) {
    const platform::PixelRect& p = scaling_.picture();
    Click(p.left + (design_x * p.width + p.width / 2) / 800,
          p.top + (design_y * p.height + p.height / 2) / 600);
  }

  // The screen's pixels, red green blue (or the menu window's, over the whole screen, where
  // the screen cannot be read); kept as a PNG for a person as well.
  std::string Screenshot(unsigned long menu, const std::string& step) {
    const std::string raw = desktop().folder() + "/screen.rgb";
    const std::string keep =
        pictures_.empty() ? "" : pictures_ + "/" + CompositorName(GetParam()) + "-" + step + ".png";
    desktop().ReadScreen(menu, raw, keep);
    std::ifstream in(raw, std::ios::binary);
    std::string pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(raw);
    return pixels;
  }

  // The window is the top one: seen on the screen where it can be read, else as stacked.
  ::testing::AssertionResult OnTop(unsigned long window) {
    const std::vector<unsigned long> stacking = desktop().Stacking();
    if (stacking.empty() || stacking.back() != window) {
      return ::testing::AssertionFailure()
             << "the top window is " << (stacking.empty() ? "none" : HexWindowId(stacking.back()));
    }
    return ::testing::AssertionSuccess();
  }

  static Rgb At(const std::string& pixels, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * kWidth + x) * 3;
    if (at + 2 >= pixels.size()) return {-1, -1, -1};
    return {static_cast<unsigned char>(pixels[at]), static_cast<unsigned char>(pixels[at + 1]),
            static_cast<unsigned char>(pixels[at + 2])};
  }

  // The bars beside the picture are black, at the screen's edges and next to the picture
  // (below the top left corner, where weston draws its own pointer).
  ::testing::AssertionResult BarsBlack(const std::string& pixels) {
    const platform::PixelRect& p = scaling_.picture();
    for (int y : {40, kHeight / 2, kHeight - 1}) {
      for (int x : {0, p.left - 1, p.left + p.width, kWidth - 1}) {
        if (!Near(At(pixels, x, y), kBlack, 0)) {
          return ::testing::AssertionFailure()
                 << "the bar at " << x << "," << y << " is " << At(pixels, x, y);
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Nothing is drawn over the picture's top (weston's panel, when the menu is not in front):
  // the tile screen's top row is the colour of the rows below it.
  ::testing::AssertionResult NothingOverTheTop(const std::string& pixels) {
    const Rgb top = At(pixels, kWidth / 2, 10), below = At(pixels, kWidth / 2, 60);
    if (!Near(top, below, 12)) {
      return ::testing::AssertionFailure()
             << "the picture's top is " << top << ", the rows below it " << below;
    }
    return ::testing::AssertionSuccess();
  }

  // The door picture fills the screen's height, centred: its corners show the picture's.
  ::testing::AssertionResult DoorFillsTheHeight(const std::string& pixels) {
    const platform::PixelRect& p = scaling_.picture();
    const int right = p.left + p.width - 1, bottom = p.top + p.height - 1;
    const struct {
      int x, y;
      Rgb colour;
    } corners[] = {{p.left, p.top, kSky}, {right, p.top, kSky}, {p.left, bottom, kGrass}};
    for (const auto& corner : corners) {
      if (!Near(At(pixels, corner.x, corner.y), corner.colour, 12)) {
        return ::testing::AssertionFailure()
               << "the picture's corner at " << corner.x << "," << corner.y << " is "
               << At(pixels, corner.x, corner.y) << ", not " << corner.colour;
      }
    }
    return BarsBlack(pixels);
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
    ClickPicture(613, 421);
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
  const platform::ScreenScaling scaling_{800, 600, platform::PixelRect{0, 0, kWidth, kHeight}};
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
  ASSERT_GT(scaling().picture().height, 1000) << "enlarged to the screen's height";
  EXPECT_TRUE(DoorFillsTheHeight(Screenshot(*window, "1-door")));

  ClickPicture(479, 274);  // the door's Afrikaans arrow: the name screen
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
    const std::string back = Screenshot(*window, visit + "-back");
    EXPECT_TRUE(BarsBlack(back)) << "after the " << visit << " activity";
    if (desktop().ScreenReadable()) {
      EXPECT_TRUE(NothingOverTheTop(back)) << "after the " << visit;
    } else {
      EXPECT_TRUE(OnTop(*window)) << "after the " << visit;
    }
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
  constexpr int kInXlogo = 150;  // a point of xlogo's window, in the menu's left bar
  if (desktop().ScreenReadable()) {
    Pause(500);  // xlogo draws itself
    EXPECT_FALSE(Near(At(Screenshot(*window, "4-xlogo"), kInXlogo, kInXlogo), kBlack, 0))
        << "xlogo is shown over the menu's bar";
  } else {
    EXPECT_TRUE(OnTop(*other_window)) << "xlogo over the menu";
  }
  const CommandResult second =
      desktop().Run({"sh", "-c", "cd \"$0\" && exec \"$1\"", package.string(), VONKEL_EXE},
                    std::chrono::seconds(20));
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_TRUE(XSession::WaitUntil([&] { return bool(FullScreenInFront(*window)); }))
      << "after the second start: " << FullScreenInFront(*window).message();
  const std::string forward = Screenshot(*window, "5-second-start");
  if (desktop().ScreenReadable()) {
    EXPECT_TRUE(Near(At(forward, kInXlogo, kInXlogo), kBlack, 0))
        << "xlogo still shows over the menu's bar: " << At(forward, kInXlogo, kInXlogo);
    EXPECT_TRUE(NothingOverTheTop(forward)) << "after the second start";
  } else {
    EXPECT_TRUE(OnTop(*window)) << "after the second start";
  }
  EXPECT_TRUE(BarsBlack(forward)) << "after the second start";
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
  std::ifstream whole(errors);
  const std::string written((std::istreambuf_iterator<char>(whole)),
                            std::istreambuf_iterator<char>());
  EXPECT_NE(written.find(kEnlargedNotice), std::string::npos) << written;
  EXPECT_EQ(written.find("requires"), std::string::npos) << written;
}

INSTANTIATE_TEST_SUITE_P(Compositors, WaylandDesktopTest,
                         ::testing::Values(Compositor::kMutter, Compositor::kWeston,
                                           Compositor::kKwin),
                         [](const ::testing::TestParamInfo<Compositor>& info) {
                           return std::string(CompositorName(info.param));
                         });

}  // namespace
}  // namespace vonkel::live
