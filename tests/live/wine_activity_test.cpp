// Windows activity programs in a Linux package: the Windows stand-in at a tile's path is
// started through Wine with the package folder in its Windows form and the exact argument text,
// and the menu steps aside until every process of that start has ended. Without Wine the start
// fails with one line on standard error.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "live/support/x_session.h"
#include "platform/posix/posix_process_launcher.h"
#include "platform/windows_program.h"

namespace vonkel::live {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kTitle = "Vonkel Gr 0-1";

// The Windows stand-in, cross-built beside this build.
fs::path WindowsStandin() {
  return fs::path(VONKEL_BINARY_DIR) / "windows-standin/tools/standin/vonkel-standin.exe";
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Processes of this user whose command line mentions `text`.
int ProcessesMentioning(const std::string& text) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (ReadWhole(entry.path() / "cmdline").find(text) != std::string::npos) ++count;
  }
  return count;
}

void Pause(std::chrono::milliseconds time) {
  std::this_thread::sleep_for(time);
}

class WineActivityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = XSession::MissingPrograms(
        {"Xvfb", "openbox", "xdotool", "xprop", "sh", "wine", "wineboot", "wineserver"});
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
    if (!fs::exists(WindowsStandin())) {
      GTEST_SKIP() << "no Windows stand-in at " << WindowsStandin()
                   << " (cross-built with the live tests when MinGW-w64 is installed)";
    }
    // A space in the folder's name: the argument text must reach the program unchanged.
    package_ =
        fs::temp_directory_path() / ("vonkel wine-" + std::to_string(std::random_device{}())) / "";
    fs::create_directories(package_ / "lees");
    fs::create_directories(package_ / "shared");
    fs::copy_file(WindowsStandin(), package_ / "lees" / "lees.exe");
  }

  void TearDown() override {
    if (!prefix_.empty()) {
      // Wine's processes leave the session's process groups: end them through their server.
      std::system(("WINEPREFIX='" + prefix_ + "' wineserver -k 2>/dev/null").c_str());
    }
    std::error_code ignored;
    if (!package_.empty()) fs::remove_all(package_.parent_path(), ignored);
  }

  // The environment settings of every Wine command of the test, for sh.
  std::string WineSettings() const {
    return "WINEPREFIX='" + prefix_ + "' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' ";
  }

  // A fresh prefix, made before the program starts so that the start itself is quick; its
  // server and services stay (apart from the captured output) until the test ends them. The
  // server lingers only briefly after its last client: the session's folder, and with it the
  // prefix by which `wineserver -k` finds the server, may be gone by the time the test ends.
  bool MakePrefix(XSession& x) {
    prefix_ = x.folder() + "/wineprefix";
    const std::string quiet = " </dev/null >/dev/null 2>&1";
    const CommandResult made =
        x.Run({"sh", "-c",
               "export " + WineSettings() + "&& wineboot -i" + quiet + " && wineserver -w && " +
                   "wineserver -p10" + quiet + " && wineboot" + quiet},
              100s);
    return made.exit_code == 0;
  }

  fs::path package_;
  std::string prefix_;
};

TEST_F(WineActivityTest, TileStartsTheWindowsProgramWithItsOwnFolderNameAndWaitsForItsEnd) {
  XSession x({.window_manager = true});
  ASSERT_TRUE(x.running()) << x.error();
  ASSERT_TRUE(MakePrefix(x)) << "no Wine prefix";

  const std::string log = package_.string() + "shared/standin.log";
  const std::vector<platform::WineDrive> new_prefix{{'z', ""}};
  const std::string folder_for_windows = platform::WindowsPathForm(package_.string(), new_prefix);
  const pid_t menu =
      x.Start({"sh", "-c",
               "cd \"$0\" && ALLUSERSPROFILE=\"$0/shared\" VONKEL_STANDIN_SECONDS=4 "
               "VONKEL_STANDIN_LOG=\"$1\" " +
                   WineSettings() + "exec \"$2\"",
               package_.string(), platform::WindowsPathForm(log, new_prefix), VONKEL_EXE});
  ASSERT_GT(menu, 0);
  ASSERT_TRUE(XSession::WaitUntil([&] { return x.ClientTitled(kTitle).has_value(); }, 20s))
      << "the menu window did not appear";
  const unsigned long menu_window = *x.ClientTitled(kTitle);
  const auto hidden = [&] {
    return x.Property(menu_window, "_NET_WM_STATE").find("HIDDEN") != std::string::npos;
  };

  Pause(4500ms);  // the intro ends and the door opens
  x.Run({"xdotool", "mousemove", "479", "274", "sleep", "0.3", "click", "1"});
  Pause(2000ms);
  x.Run({"xdotool", "type", "--delay", "80", "anna"});
  Pause(500ms);
  x.Run({"xdotool", "key", "Return"});
  Pause(1000ms);
  ASSERT_FALSE(hidden());
  x.Run({"xdotool", "mousemove", "613", "421", "sleep", "0.3", "click", "1"});  // "lees"

  ASSERT_TRUE(XSession::WaitUntil(
      [&] { return ReadWhole(log).find("command line: ") != std::string::npos; }, 40s))
      << "the Windows stand-in did not start";
  EXPECT_TRUE(hidden()) << "the menu stepped aside while the program runs";
  EXPECT_GE(ProcessesMentioning("lees.exe"), 1);

  // Restored only once the program's processes are all gone.
  ASSERT_TRUE(XSession::WaitUntil([&] { return !hidden(); }, 30s)) << "the menu came back";
  EXPECT_EQ(ProcessesMentioning("lees.exe"), 0) << "the menu came back before the program ended";

  const std::string expected_line =
      "\"" + folder_for_windows + "lees\\lees.exe\" " +
      platform::WindowsCommandLine(app::ActivityArguments(folder_for_windows, "anna"));
  std::istringstream lines(ReadWhole(log));
  std::vector<std::string> logged;
  for (std::string line; std::getline(lines, line);) logged.push_back(line);
  ASSERT_EQ(logged.size(), 8u) << ReadWhole(log);
  EXPECT_EQ(logged[0], "---");
  EXPECT_EQ(logged[1], folder_for_windows + "lees\\lees.exe");
  EXPECT_EQ(
      std::vector<std::string>(logged.begin() + 2, logged.begin() + 7),
      (std::vector<std::string>{"*" + folder_for_windows + "#", "*anna#", "*#", "*#", "*TRUE#"}));
  EXPECT_EQ(logged[7], "command line: " + expected_line);

  ::kill(menu, SIGTERM);
  x.Stop(menu);
}

// Wine's start program starts the stand-in and ends at once: the start still runs until the
// stand-in has ended.
TEST_F(WineActivityTest, StartRunsUntilTheProgramsItStartedHaveEnded) {
  XSession x;
  ASSERT_TRUE(x.running()) << x.error();
  ASSERT_TRUE(MakePrefix(x)) << "no Wine prefix";
  const std::string command = prefix_ + "/drive_c/windows/system32/start.exe";
  ASSERT_TRUE(platform::IsWindowsExecutable(command));
  const std::string log = package_.string() + "shared/standin.log";
  const std::vector<platform::WineDrive> new_prefix{{'z', ""}};
  const std::vector<std::pair<const char*, std::string>> settings{
      {"DISPLAY", x.display()},
      {"WINEPREFIX", prefix_},
      {"WINEDEBUG", "-all"},
      {"WINEDLLOVERRIDES", "mscoree,mshtml="},
      {"VONKEL_STANDIN_SECONDS", "3"},
      {"VONKEL_STANDIN_LOG", platform::WindowsPathForm(log, new_prefix)}};
  for (const auto& [name, value] : settings) setenv(name, value.c_str(), 1);

  platform::PosixProcessLauncher launcher;
  const std::string program =
      platform::WindowsPathForm(package_.string() + "lees/lees.exe", new_prefix);
  const platform::StartResult started =
      launcher.Start(command, {program, "*anna#"}, package_.string());
  ASSERT_TRUE(started.ok) << started.error;
  bool running_after_the_first_ended = false;
  const bool ended = XSession::WaitUntil(
      [&] {
        const bool first_gone = !fs::exists("/proc/" + std::to_string(started.handle));
        const platform::ProcessState state = launcher.Poll(started.handle);
        if (state == platform::ProcessState::kRunning && first_gone &&
            ProcessesMentioning("lees.exe") > 0) {
          running_after_the_first_ended = true;
        }
        return state != platform::ProcessState::kRunning;
      },
      60s);
  for (const auto& setting : settings) unsetenv(setting.first);

  ASSERT_TRUE(ended) << "the start never ended";
  EXPECT_EQ(launcher.Poll(started.handle), platform::ProcessState::kEnded);
  EXPECT_NE(ReadWhole(log).find("*anna#"), std::string::npos) << "the stand-in ran";
  EXPECT_TRUE(running_after_the_first_ended) << "the interpreter ended before the stand-in";
  EXPECT_EQ(ProcessesMentioning("lees.exe"), 0) << "ended while the stand-in still ran";
}

TEST(WineMissingTest, WindowsProgramFailsToStartWithOneLineNamingIt) {
  // No wine in PATH and none in the usual places.
  const fs::path empty =
      fs::temp_directory_path() / ("vonkel-nowine-" + std::to_string(std::random_device{}()));
  fs::create_directories(empty);
  const std::string program = (empty / "lees.exe").string();
  std::ofstream(program, std::ios::binary) << std::string("MZ\x90\0", 4);
  const std::string old_path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", empty.c_str(), 1);
  platform::PosixProcessLauncher launcher(std::vector<std::string>{});
  ::testing::internal::CaptureStderr();
  const platform::StartResult result =
      launcher.Start(program, app::ActivityArguments(empty.string() + "/", "anna"), empty.string());
  const std::string said = ::testing::internal::GetCapturedStderr();
  setenv("PATH", old_path.c_str(), 1);
  fs::remove_all(empty);

  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.handle, platform::kNoProcess);
  EXPECT_FALSE(result.error.empty());
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find(program), std::string::npos) << said;
  EXPECT_NE(said.find("Wine is needed"), std::string::npos) << said;
}

}  // namespace
}  // namespace vonkel::live
