// The real program, taken to each of its screens and then sent SIGTERM, SIGINT or SIGHUP: it
// must end there and then, and give the desktop back (panel shown, buttons unswapped), even
// with a modal window or a message box open or an activity running, and also while a box is up
// before the menu has started (the screen too small for it, the colour-depth warning, an error
// reading the settings, the question about the music).

#include <gtest/gtest.h>
#include <signal.h>
#include <stb_image_write.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "support/x_session.h"

namespace vonkel::live {
namespace {

// Each case pairs one screen with one signal and runs in its own X session with its own package
// folder. GoTo steers the menu there by fixed clicks and pauses, and the test then confirms from
// the window list and window states that the screen was reached. Only after that are the buttons
// swapped and the signal sent, so that the checks on process, panel and buttons describe a real
// ending and restoring.
constexpr const char* kTitle = "Vonkel Gr 0-1";

enum class Screen { kNameWindow, kConfirmationBox, kActivityScreen, kActivityRunning, kFarewell };

// The names go into test names and folder names, so they hold letters only. The last return serves
// a value outside the enumerators.
const char* ScreenName(Screen screen) {
  switch (screen) {
    case Screen::kNameWindow:
      return "NameWindow";
    case Screen::kConfirmationBox:
      return "ConfirmationBox";
    case Screen::kActivityScreen:
      return "ActivityScreen";
    case Screen::kActivityRunning:
      return "ActivityRunning";
    case Screen::kFarewell:
      return "Farewell";
  }
  return "?";
}

// googletest finds this function by the type of its argument and uses it to print the parameter in
// messages.
void PrintTo(Screen screen, std::ostream* out) {
  *out << ScreenName(screen);
}

void WritePicture(const std::filesystem::path& path, std::uint8_t shade) {
  // Three bytes per pixel, 200 * 150 * 3 = 90000 in all; with the same shade in every channel the
  // picture is an even grey.
  std::vector<std::uint8_t> rgb(200 * 150 * 3, shade);
  ASSERT_NE(stbi_write_jpg(path.c_str(), 200, 150, 3, rgb.data(), 85), 0) << path;
}

// A package with what the visit needs: the reading activity (a program that waits) and the
// Afrikaans farewell pictures.
std::filesystem::path MakePackage(const std::string& name) {
  const auto package = std::filesystem::temp_directory_path() / ("vonkel-signals-" + name);
  // Clears what an earlier run of the same case may have left behind.
  std::filesystem::remove_all(package);
  std::filesystem::create_directories(package / "lees");
  std::filesystem::create_directories(package / "shared");
  const auto activity = package / "lees" / "lees.exe";
  // The unnamed stream closes at the end of this statement, so the script is complete, and no
  // longer open for writing, before anything runs it. Its 60 seconds outlast the pause after the
  // click and the 10 seconds allowed for the menu to end.
  std::ofstream(activity) << "#!/bin/sh\nexec sleep 60\n";
  // A newly written file has no execute permission; without it the menu could not start the
  // script.
  std::filesystem::permissions(activity, std::filesystem::perms::owner_all);
  WritePicture(package / "add_A.jpg", 200);
  WritePicture(package / "addback_A.jpg", 90);
  return package;
}

class MenuSignalScreensTest : public ::testing::TestWithParam<std::tuple<Screen, int>> {
 protected:
  static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  // Drives the menu from its start to `screen`, the way a child would.
  static void GoTo(XSession& x, Screen screen) {
    // The screens lie along one path and each return stops at the wanted one. The confirmation box
    // branches off after the name is typed; the others go on with Return. The farewell has no test
    // of its own and is what remains at the end.
    Pause(4500);  // the intro ends and the door opens
    x.Run({"xdotool", "mousemove", "479", "274", "sleep", "0.3", "click", "1"});
    Pause(2000);
    if (screen == Screen::kNameWindow) return;
    x.Run({"xdotool", "type", "--delay", "80", "anna"});
    Pause(500);
    if (screen == Screen::kConfirmationBox) {
      x.Run({"xdotool", "mousemove", "506", "403", "sleep", "0.5", "click", "1"});
      Pause(1500);
      return;
    }
    x.Run({"xdotool", "key", "Return"});
    Pause(1000);
    if (screen == Screen::kActivityScreen) return;
    if (screen == Screen::kActivityRunning) {
      x.Run({"xdotool", "mousemove", "613", "421", "sleep", "0.3", "click", "1"});
      Pause(1500);
      return;
    }
    x.Run({"xdotool", "mousemove", "644", "72", "sleep", "0.4", "click", "1"});
    Pause(1000);
    x.Run({"xdotool", "mousemove", "473", "431", "sleep", "0.4", "click", "1"});
    Pause(1500);
  }
};

TEST_P(MenuSignalScreensTest, SignalEndsTheMenuAndGivesTheDesktopBack) {
  const auto [screen, signal_number] = GetParam();
  const std::string missing =
      XSession::MissingPrograms({"Xvfb", "openbox", "tint2", "xdotool", "xmodmap", "sh"});
  if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
  XSession x({.window_manager = true, .panel = true});
  ASSERT_TRUE(x.running()) << x.error();
  const auto docks = x.DockWindows();
  // The loop over the docks further down is true for an empty list, so a missing panel has to be
  // caught here.
  ASSERT_FALSE(docks.empty());
  // For the name window and SIGTERM the folder name ends in "NameWindowTERM", which keeps the
  // cases apart.
  const auto package = MakePackage(std::string(ScreenName(screen)) + sigabbrev_np(signal_number));
  // The package is the working folder; the register goes into the package's own folder.
  const pid_t menu = x.Start({"sh", "-c", "cd \"$0\" && ALLUSERSPROFILE=\"$0/shared\" exec \"$1\"",
                              package.string(), VONKEL_EXE});
  ASSERT_GT(menu, 0);
  ASSERT_TRUE(XSession::WaitUntil([&] { return x.ClientTitled(kTitle).has_value(); },
                                  std::chrono::seconds(20)))
      << "the menu window did not appear";
  // The id is kept because the menu may be hidden later, when a search by title could no longer be
  // relied on to find it.
  const unsigned long menu_window = *x.ClientTitled(kTitle);
  // A baseline for comparison, as the list may hold windows other than the menu's.
  const std::size_t windows_at_start = x.ClientWindows().size();
  GoTo(x, screen);
  // Had the menu already ended by itself, the checks after the signal would pass without testing
  // it.
  ASSERT_FALSE(ProcessEnded(menu)) << "the menu ended before the signal";
  const std::size_t windows_now = x.ClientWindows().size();
  switch (screen) {
    case Screen::kFarewell:
      EXPECT_FALSE(x.IsViewable(menu_window)) << "the menu hid itself for the farewell";
      EXPECT_GE(windows_now, 1u) << "the farewell window shows";
      break;
    case Screen::kNameWindow:
    case Screen::kConfirmationBox:
      EXPECT_GT(windows_now, windows_at_start) << "a window of its own is open over the menu";
      break;
    case Screen::kActivityRunning:
      // Window managers set the HIDDEN state on a minimized window.
      EXPECT_NE(x.Property(menu_window, "_NET_WM_STATE").find("HIDDEN"), std::string::npos)
          << "the menu stepped aside for the activity";
      break;
    case Screen::kActivityScreen:
      // The activity screen appears without a window of its own, so the count stays as it was.
      EXPECT_EQ(windows_now, windows_at_start);
      break;
  }
  // Someone swapped the buttons meanwhile; the end of the menu sets them back.
  x.Run({"xmodmap", "-e", "pointer = 3 2 1"});

  ASSERT_EQ(::kill(menu, signal_number), 0);
  EXPECT_TRUE(XSession::WaitUntil([&] { return ProcessEnded(menu); }, std::chrono::seconds(10)))
      << "the menu did not end on the signal";
  EXPECT_FALSE(x.ClientTitled(kTitle).has_value());
  EXPECT_TRUE(XSession::WaitUntil([&] {
    for (unsigned long dock : docks) {
      if (!x.IsViewable(dock)) return false;
    }
    return true;
  })) << "the panel came back";
  EXPECT_EQ(x.PointerMapping().at(0), 1) << "buttons left unswapped";
  x.Stop(menu);
  // Reached only when no ASSERT has failed; after a failure the folder stays until MakePackage
  // clears it in the next run of the case.
  std::filesystem::remove_all(package);
}

// Five screens times three signals give 15 cases, named like "FarewellHUP".
INSTANTIATE_TEST_SUITE_P(
    EveryScreen, MenuSignalScreensTest,
    ::testing::Combine(::testing::Values(Screen::kNameWindow, Screen::kConfirmationBox,
                                         Screen::kActivityScreen, Screen::kActivityRunning,
                                         Screen::kFarewell),
                       ::testing::Values(SIGTERM, SIGINT, SIGHUP)),
    [](const ::testing::TestParamInfo<std::tuple<Screen, int>>& info) {
      return std::string(ScreenName(std::get<0>(info.param))) +
             sigabbrev_np(std::get<1>(info.param));
    });

}  // namespace
}  // namespace vonkel::live

namespace vonkel::live {
namespace {

// The boxes that can come up while the menu is still starting.
enum class StartBox { kScreenTooSmall, kColourDepthWarning, kSettingsError, kMusicQuestion };

const char* StartBoxName(StartBox box) {
  switch (box) {
    case StartBox::kScreenTooSmall:
      return "ScreenTooSmall";
    case StartBox::kColourDepthWarning:
      return "ColourDepthWarning";
    case StartBox::kSettingsError:
      return "SettingsError";
    case StartBox::kMusicQuestion:
      return "MusicQuestion";
  }
  return "?";
}

void PrintTo(StartBox box, std::ostream* out) {
  *out << StartBoxName(box);
}

// The width of `window` as xwininfo has it; -1 when it cannot say.
int WindowWidth(XSession& x, unsigned long window) {
  const std::string info = x.Run({"xwininfo", "-id", HexWindowId(window)}).output;
  const std::size_t at = info.find("Width:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

class MenuStartBoxSignalTest : public ::testing::TestWithParam<std::tuple<StartBox, int>> {};

TEST_P(MenuStartBoxSignalTest, SignalWhileTheBoxIsUpEndsTheMenuPromptlyWithTheDesktopBack) {
  const auto [box, signal_number] = GetParam();
  const std::string missing =
      XSession::MissingPrograms({"Xvfb", "openbox", "tint2", "xmodmap", "xwininfo", "env"});
  if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
  XSessionOptions options{.window_manager = true, .panel = true};
  // A screen smaller than the menu's, without another mode: the switch is impossible.
  if (box == StartBox::kScreenTooSmall) options.width = 640, options.height = 480;
  // The menu's size already, at fewer than 16 bits per pixel: a warning first.
  if (box == StartBox::kColourDepthWarning) options.depth = 8;
  XSession x(options);
  ASSERT_TRUE(x.running()) << x.error();
  const auto docks = x.DockWindows();
  ASSERT_FALSE(docks.empty());
  const std::filesystem::path package = std::filesystem::path(x.folder()) / "package";
  std::filesystem::create_directories(package / "shared");
  if (box == StartBox::kSettingsError) {
    // A settings file that cannot be opened (a link to itself): the error box.
    std::filesystem::create_symlink("displaysettings.txt", package / "displaysettings.txt");
  }
  if (box == StartBox::kMusicQuestion) {
    // The opening tune is not a MIDI file at all: the question about the music comes up.
    std::filesystem::create_directories(package / "Music");
    std::ofstream(package / "Music" / "vonkel.mid") << "This is not a MIDI file.\n";
  }
  const pid_t menu = x.Start({"env", "-C", package.string(), "SDL_AUDIODRIVER=dummy",
                              "XDG_RUNTIME_DIR=" + x.folder(),
                              "ALLUSERSPROFILE=" + (package / "shared").string(), VONKEL_EXE});
  ASSERT_GT(menu, 0);
  // The box is a window of the menu's own title; the question comes over the menu window.
  const std::size_t windows_with_box = box == StartBox::kMusicQuestion ? 2 : 1;
  ASSERT_TRUE(XSession::WaitUntil(
      [&] { return x.ClientsTitled(kTitle).size() == windows_with_box; }, std::chrono::seconds(20)))
      << "the box did not come up";
  bool box_up = false;
  for (unsigned long window : x.ClientsTitled(kTitle)) {
    const int width = WindowWidth(x, window);
    box_up |= width > 0 && width < 790;
  }
  EXPECT_TRUE(box_up) << "one of the windows is a box, smaller than the menu";
  ASSERT_TRUE(x.NoneViewable(docks)) << "the panel is hidden while the box is up";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_FALSE(ProcessEnded(menu));

  const auto sent = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(menu, signal_number), 0);
  EXPECT_TRUE(XSession::WaitUntil([&] { return ProcessEnded(menu); }, std::chrono::seconds(10)))
      << "the menu did not end on the signal";
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(2)) << "promptly";
  EXPECT_TRUE(XSession::WaitUntil([&] { return x.AllViewable(docks); })) << "the panel is back";
  EXPECT_EQ(x.PointerMapping().at(0), 1) << "buttons left unswapped";
  if (box == StartBox::kMusicQuestion) {
    EXPECT_TRUE(std::filesystem::exists(package / "Music" / "vonkel.mid")) << "music kept";
  }
  x.Stop(menu);
}

INSTANTIATE_TEST_SUITE_P(
    EveryStartBox, MenuStartBoxSignalTest,
    ::testing::Combine(::testing::Values(StartBox::kScreenTooSmall, StartBox::kColourDepthWarning,
                                         StartBox::kSettingsError, StartBox::kMusicQuestion),
                       ::testing::Values(SIGTERM, SIGINT, SIGHUP)),
    [](const ::testing::TestParamInfo<std::tuple<StartBox, int>>& info) {
      return std::string(StartBoxName(std::get<0>(info.param))) +
             sigabbrev_np(std::get<1>(info.param));
    });

}  // namespace
}  // namespace vonkel::live
