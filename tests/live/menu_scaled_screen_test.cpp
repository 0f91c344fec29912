// The real program on screens larger than 800x600 that cannot be switched (Xvfb offers its one
// mode; Xorg's dummy driver on a monitor without an 800x600 mode): every window of the menu
// covers the screen with the picture enlarged to its height, centred between black bars; clicks
// on the enlarged picture do what they do at 800x600. And on an 8-bit palette screen the
// colour-depth warning is readable and the menu shows after it. Set VONKEL_LIVE_SCREENSHOTS to a
// folder to keep the screenshots.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/screen_scaling.h"
#include "support/x_session.h"

namespace vonkel::live {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kTitle = "Vonkel Gr 0-1";

struct Rgb {
  int red = 0, green = 0, blue = 0;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "rgb(" << c.red << "," << c.green << "," << c.blue << ")";
}

bool Near(const Rgb& a, const Rgb& b, int tolerance = 12) {
  return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
         std::abs(a.blue - b.blue) <= tolerance;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The whole screen as the server shows it.
class Screenshot {
 public:
  Screenshot(XSession& x, int width, int height, const std::string& name)
      : width_(width), height_(height) {
    const std::string raw = x.folder() + "/" + name + ".rgb";
    x.Run({"import", "-window", "root", "-depth", "8", "rgb:" + raw}, 30s);
    pixels_ = ReadWhole(raw);
    fs::remove(raw);
    if (const char* keep = std::getenv("VONKEL_LIVE_SCREENSHOTS")) {
      x.Run({"import", "-window", "root", std::string(keep) + "/" + name + ".png"}, 30s);
    }
  }
  bool complete() const { return pixels_.size() == static_cast<std::size_t>(width_) * height_ * 3; }
  Rgb At(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width_ + x) * 3;
    return {static_cast<unsigned char>(pixels_[at]), static_cast<unsigned char>(pixels_[at + 1]),
            static_cast<unsigned char>(pixels_[at + 2])};
  }
  // How many pixels of `area` differ from `other`'s.
  int DifferingPixels(const Screenshot& other, const platform::PixelRect& area) const {
    int count = 0;
    for (int y = area.top; y < area.top + area.height; ++y) {
      for (int x = area.left; x < area.left + area.width; ++x) {
        if (!Near(At(x, y), other.At(x, y), 0)) ++count;
      }
    }
    return count;
  }

 private:
  int width_, height_;
  std::string pixels_;
};

struct Geometry {
  int left = -1, top = -1, width = -1, height = -1;
  bool operator==(const Geometry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << g.width << "x" << g.height << "+" << g.left << "+" << g.top;
}

int Field(const std::string& info, const char* name) {
  std::smatch match;
  const std::regex pattern(std::string(name) + R"(:\s+(-?\d+))");
  return std::regex_search(info, match, pattern) ? std::stoi(match[1].str()) : -1;
}

Geometry GeometryOf(XSession& x, unsigned long window) {
  const std::string info = x.Run({"xwininfo", "-id", HexWindowId(window)}).output;
  return {Field(info, "Absolute upper-left X"), Field(info, "Absolute upper-left Y"),
          Field(info, "Width"), Field(info, "Height")};
}

struct ScreenCase {
  const char* name;
  XSessionOptions server;
  int width, height;
  // The first line of displaysettings.txt; nullptr: no file, so the switch is wanted.
  const char* settings;
  bool switch_wanted;  // so one line on stderr says the menu is enlarged instead
};

void PrintTo(const ScreenCase& c, std::ostream* out) {
  *out << c.name;
}

// The activity and report programs: each writes its name and arguments to the log.
const std::vector<std::string> kPrograms = {"denke/letterassos.exe", "skrif/skrif.exe",
                                            "geheue/geheuespel.exe", "inkleurboek/inkleurboek.exe",
                                            "wiskunde/wiskunde.exe", "lees/lees.exe",
                                            "report/report.exe"};

// Colours of the pictures: the door picture's sky (top left) and grass (bottom right), and the
// farewell pictures this test makes.
constexpr Rgb kSky{79, 195, 247}, kGrass{102, 187, 106};
constexpr Rgb kFarewellBackground{230, 120, 30}, kFarewellAdvert{40, 60, 200};
constexpr Rgb kBlack{0, 0, 0};

class MenuScaledScreenTest : public ::testing::TestWithParam<ScreenCase> {
 protected:
  void SetUp() override {
    const ScreenCase& c = GetParam();
    if (c.server.dummy_xorg && geteuid() != 0) GTEST_SKIP() << "Xorg's dummy driver needs root";
    const std::string missing =
        XSession::MissingPrograms({c.server.dummy_xorg ? "Xorg" : "Xvfb", "openbox", "xdotool",
                                   "xwininfo", "import", "convert", "sh"});
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
    if (c.server.dummy_xorg && !fs::exists("/usr/lib/xorg/modules/drivers/dummy_drv.so")) {
      GTEST_SKIP() << "not installed: xserver-xorg-video-dummy";
    }
    x_ = std::make_unique<XSession>(c.server);
    ASSERT_TRUE(x_->running()) << x_->error();
    package_ = x_->folder() + "/package";
    fs::create_directories(package_ / "shared");
    log_ = package_ / "shared" / "programs.log";
    for (const std::string& program : kPrograms) {
      fs::create_directories((package_ / program).parent_path());
      std::ofstream(package_ / program)
          << "#!/bin/sh\necho \"" << program << " $*\" >> '" << log_.string() << "'\n";
      fs::permissions(package_ / program, fs::perms::owner_all, fs::perm_options::add);
    }
    // The Afrikaans farewell: a plain background and a plain advert in its middle.
    ASSERT_EQ(x_->Run({"convert", "-size", "800x600", "xc:rgb(230,120,30)",
                       (package_ / "addback_A.jpg").string()})
                  .exit_code,
              0);
    ASSERT_EQ(x_->Run({"convert", "-size", "642x475", "xc:rgb(40,60,200)",
                       (package_ / "add_A.jpg").string()})
                  .exit_code,
              0);
    if (c.settings != nullptr)
      std::ofstream(package_ / "displaysettings.txt") << c.settings << "\n";
  }

  // A point of the 800x600 design on the real screen: the middle of the pixels showing it.
  void Click(int design_x, int design_y) {
    const platform::PixelRect& p = scaling().picture();
    const int x = p.left + (design_x * p.width + p.width / 2) / 800;
    const int y = p.top + (design_y * p.height + p.height / 2) / 600;
    x_->Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "sleep", "0.3", "click",
             "1"});
  }

  const platform::ScreenScaling& scaling() {
    if (!scaling_)
      scaling_.emplace(800, 600, platform::PixelRect{0, 0, GetParam().width, GetParam().height});
    return *scaling_;
  }

  Screenshot Shot(const std::string& what) {
    return Screenshot(*x_, GetParam().width, GetParam().height,
                      std::string(GetParam().name) + "-" + what);
  }

  // The corners of the enlarged picture show the picture's corners (the bottom right one may
  // hold a button); the bars are black.
  void ExpectFilledAndBarred(const Screenshot& shot, Rgb top, Rgb bottom, const char* what) {
    const platform::PixelRect& p = scaling().picture();
    const int right = p.left + p.width - 1, bottom_row = p.top + p.height - 1;
    EXPECT_TRUE(Near(shot.At(p.left, p.top), top))
        << what << " top left " << shot.At(p.left, p.top);
    EXPECT_TRUE(Near(shot.At(right, p.top), top)) << what << " top right " << shot.At(right, p.top);
    EXPECT_TRUE(Near(shot.At(p.left, bottom_row), bottom))
        << what << " bottom left " << shot.At(p.left, bottom_row);
    ASSERT_GT(p.left, 0) << "a wide screen has bars left and right";
    for (int y : {0, GetParam().height / 2, GetParam().height - 1}) {
      EXPECT_TRUE(Near(shot.At(0, y), kBlack, 0)) << what << " left bar " << shot.At(0, y);
      EXPECT_TRUE(Near(shot.At(p.left - 1, y), kBlack, 0)) << what << " left bar's edge";
      EXPECT_TRUE(Near(shot.At(right + 1, y), kBlack, 0)) << what << " right bar's edge";
      EXPECT_TRUE(Near(shot.At(GetParam().width - 1, y), kBlack, 0)) << what << " right bar";
    }
  }

  void ExpectCoversTheScreen(unsigned long window, const char* what) {
    const Geometry screen{0, 0, GetParam().width, GetParam().height};
    EXPECT_TRUE(XSession::WaitUntil([&] { return GeometryOf(*x_, window) == screen; }))
        << what << " at " << GeometryOf(*x_, window);
  }

  std::unique_ptr<XSession> x_;
  fs::path package_;
  fs::path log_;
  std::optional<platform::ScreenScaling> scaling_;
};

TEST_P(MenuScaledScreenTest, EveryWindowFillsTheScreenAndClicksLandWhereTheyWouldAt800x600) {
  const ScreenCase& c = GetParam();
  const std::string errors = x_->folder() + "/menu.err";
  const std::string environment = "ALLUSERSPROFILE=\"$0/shared\" SDL_AUDIODRIVER=dummy ";
  const pid_t menu = x_->Start({"sh", "-c", "cd \"$0\" && " + environment + "exec \"$1\" 2>\"$2\"",
                                package_.string(), VONKEL_EXE, errors});
  ASSERT_GT(menu, 0);
  ASSERT_TRUE(XSession::WaitUntil([&] { return x_->ClientTitled(kTitle).has_value(); }, 20s))
      << "the menu window did not appear";
  const unsigned long menu_window = *x_->ClientTitled(kTitle);
  ExpectCoversTheScreen(menu_window, "the menu window");

  // The door opens 3.7 s after the start.
  std::this_thread::sleep_for(4500ms);
  const Screenshot door = Shot("1-door");
  ASSERT_TRUE(door.complete());
  ExpectFilledAndBarred(door, kSky, kGrass, "door screen");

  // Afrikaans: the right-hand arrow brings the name window, which covers the screen too.
  Click(479, 274);
  ASSERT_TRUE(XSession::WaitUntil([&] { return x_->ClientsTitled(kTitle).size() == 2; }))
      << "no name window";
  for (unsigned long window : x_->ClientsTitled(kTitle)) {
    if (window != menu_window) ExpectCoversTheScreen(window, "the name window");
  }
  std::this_thread::sleep_for(1500ms);
  const Screenshot empty_cells = Shot("2-name");
  x_->Run({"xdotool", "type", "--delay", "80", "anna"});
  std::this_thread::sleep_for(600ms);
  const Screenshot typed = Shot("3-name-typed");
  // Cell n lies at design (285 + 24 (n - 1), 286), 26 x 28.
  const auto cell = [&](int n) {
    return scaling().PartInWindow({0, 0, 800, 600}, {285 + 24 * (n - 1) + 4, 290, 18, 20});
  };
  for (int n = 1; n <= 4; ++n) {
    EXPECT_GT(typed.DifferingPixels(empty_cells, cell(n)), 20)
        << "cell " << n << " shows its letter";
  }
  // The fifth holds the blinking mark of the next letter.
  EXPECT_EQ(typed.DifferingPixels(empty_cells, cell(6)), 0) << "the sixth cell stays empty";
  x_->Run({"xdotool", "key", "Return"});
  std::this_thread::sleep_for(1000ms);

  // The reading tile, and no other program.
  Click(613, 421);
  ASSERT_TRUE(XSession::WaitUntil([&] { return !ReadWhole(log_).empty(); }, 10s))
      << "no program started";
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(ReadWhole(log_), "lees/lees.exe *" + package_.string() + "/# *anna# *# *# *TRUE#\n");

  // Back to the door once the menu is back, then out through the exit to the farewell.
  ASSERT_TRUE(XSession::WaitUntil(
      [&] {
        return x_->Property(menu_window, "_NET_WM_STATE").find("HIDDEN") == std::string::npos;
      },
      10s));
  std::this_thread::sleep_for(800ms);
  Click(644, 72);
  std::this_thread::sleep_for(1000ms);
  Click(473, 431);
  std::this_thread::sleep_for(1500ms);
  const Screenshot farewell = Shot("4-farewell");
  ExpectFilledAndBarred(farewell, kFarewellBackground, kFarewellBackground, "farewell");
  const platform::PixelRect& p = scaling().picture();
  EXPECT_TRUE(Near(farewell.At(p.left + p.width / 2, p.top + p.height / 2), kFarewellAdvert))
      << "the advert in its middle " << farewell.At(p.left + p.width / 2, p.top + p.height / 2);

  // The farewell's exit button ends the menu.
  Click(762, 570);
  EXPECT_TRUE(XSession::WaitUntil([&] { return ProcessEnded(menu); }, 10s)) << "the menu ended";
  x_->Stop(menu);

  const std::string written = ReadWhole(errors);
  if (c.switch_wanted) {
    EXPECT_NE(written.find("cannot be switched to 800x600; the menu is enlarged"),
              std::string::npos)
        << written;
  }
  EXPECT_EQ(written.find("requires"), std::string::npos) << written;
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuScaledScreenTest,
                         ::testing::Values(
                             // No displaysettings.txt: the switch is wanted and cannot be made.
                             ScreenCase{"xvfb_1920x1080_switch_wanted",
                                        {.window_manager = true, .width = 1920, .height = 1080},
                                        1920,
                                        1080,
                                        nullptr,
                                        true},
                             ScreenCase{"xvfb_3840x2160_switch_wanted",
                                        {.window_manager = true, .width = 3840, .height = 2160},
                                        3840,
                                        2160,
                                        "SET=YES",
                                        true},
                             ScreenCase{"dummy_xorg_1600x900_without_800x600",
                                        {.window_manager = true,
                                         .dummy_xorg = true,
                                         .xorg_config = kDummyXorgConfigWithout800x600},
                                        1600,
                                        900,
                                        nullptr,
                                        true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The average colour of an area: dithered colours come out as the colour they stand for.
Rgb Average(const Screenshot& shot, const platform::PixelRect& area) {
  long red = 0, green = 0, blue = 0;
  for (int y = area.top; y < area.top + area.height; ++y) {
    for (int x = area.left; x < area.left + area.width; ++x) {
      const Rgb c = shot.At(x, y);
      red += c.red;
      green += c.green;
      blue += c.blue;
    }
  }
  const long count = std::max(1L, static_cast<long>(area.width) * area.height);
  return {static_cast<int>(red / count), static_cast<int>(green / count),
          static_cast<int>(blue / count)};
}

TEST(MenuPaletteScreenTest, WarningIsReadableAndTheMenuShowsAfterIt) {
  const std::string missing = XSession::MissingPrograms(
      {"Xvfb", "openbox", "xdotool", "xwininfo", "xdpyinfo", "import", "sh"});
  if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
  XSession x({.window_manager = true, .depth = 8});
  ASSERT_TRUE(x.running()) << x.error();
  ASSERT_NE(x.Run({"xdpyinfo"}).output.find("PseudoColor"), std::string::npos);
  const fs::path package = x.folder() + "/package";
  fs::create_directories(package / "shared");
  // No display settings file: the switch is wanted, and the screen is 800x600 already.
  const pid_t menu = x.Start(
      {"sh", "-c", "cd \"$0\" && ALLUSERSPROFILE=\"$0/shared\" SDL_AUDIODRIVER=dummy exec \"$1\"",
       package.string(), VONKEL_EXE});
  ASSERT_TRUE(XSession::WaitUntil([&] { return x.ClientTitled(kTitle).has_value(); }, 20s));
  const unsigned long box = *x.ClientTitled(kTitle);
  std::this_thread::sleep_for(800ms);
  const Geometry g = GeometryOf(x, box);
  ASSERT_GT(g.width, 200);
  const Screenshot warning(x, 800, 600, "palette-1-warning");
  ASSERT_TRUE(warning.complete());
  // The title strip is blue; the body is light with dark letters on it.
  const Rgb title = Average(warning, {g.left + 4, g.top + 4, g.width - 8, 12});
  EXPECT_TRUE(Near(title, {0, 120, 215}, 30)) << "title strip " << title;
  int dark = 0, light = 0;
  for (int y = g.top + 40; y < g.top + g.height - 50; ++y) {
    for (int x_at = g.left + 60; x_at < g.left + g.width - 10; ++x_at) {
      const Rgb c = warning.At(x_at, y);
      const int luma = (c.red * 3 + c.green * 6 + c.blue) / 10;
      if (luma < 90) ++dark;
      if (luma > 190) ++light;
    }
  }
  EXPECT_GT(dark, 400) << "the text's letters";
  EXPECT_GT(light, 10 * dark) << "on a light ground";

  x.Run({"xdotool", "key", "Return"});
  ASSERT_TRUE(XSession::WaitUntil(
      [&] {
        for (unsigned long window : x.ClientsTitled(kTitle)) {
          if (GeometryOf(x, window) == Geometry{0, 0, 800, 600}) return true;
        }
        return false;
      },
      10s))
      << "the menu window";
  std::this_thread::sleep_for(1500ms);
  const Screenshot door(x, 800, 600, "palette-2-door");
  // The sky above the roof, and the roof's red.
  const Rgb sky = Average(door, {8, 8, 32, 32});
  EXPECT_TRUE(Near(sky, kSky, 24)) << "sky " << sky;
  const Rgb roof = Average(door, {300, 100, 32, 16});
  EXPECT_GT(roof.red, roof.green + 80) << "roof " << roof;
  ASSERT_EQ(::kill(menu, SIGTERM), 0);
  EXPECT_TRUE(XSession::WaitUntil([&] { return ProcessEnded(menu); }, 10s));
  x.Stop(menu);
}

}  // namespace
}  // namespace vonkel::live
