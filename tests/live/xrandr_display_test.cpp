// Display modes through XRandR on a real X server. Xvfb offers a single mode, so these tests start
// Xorg with the dummy driver (root only), configured with 1024x768 and 800x600 modes.

#include "platform/x11/xrandr_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/display_mode_manager.h"
#include "live/support/x_session.h"

// Runs a private Xorg on the dummy driver and checks mode listing, switching and restoring against
// what separate X utilities report. DummyXorg starts the server and stops it. The fixture shares
// one server across its tests and gives each test a fresh XRandrDisplay. Tests change the mode
// through that object, through xrandr, through the manager or by running the whole program, then
// ask a new client for the root size. As the server outlives each test, every test has to hand it
// back at 1024x768.
extern char** environ;

namespace vonkel::platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kDummyDriver = "/usr/lib/xorg/modules/drivers/dummy_drv.so";
// Apart from the numbers the Xvfb sessions of other live tests take.
constexpr int kFirstDisplay = 200;
constexpr int kLastDisplay = 260;
constexpr milliseconds kStartTimeout{10000};

// Uses lstat, so a symbolic link counts as present even when its target is gone.
bool PathExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// Xorg with the dummy driver on a free display number, stopped when this goes away.
class DummyXorg {
 public:
  // Tries 200 to 260 in turn until Start sets pid_. A number whose socket or lock file exists is
  // skipped without starting anything, and one that fails in Start leaves pid_ at -1, so the loop
  // moves on. If none works, error_ is set and callers must check error() before using display().
  DummyXorg() {
    char folder_template[] = "/tmp/vonkel-xorg-XXXXXX";
    if (mkdtemp(folder_template) == nullptr) {
      error_ = "mkdtemp failed";
      return;
    }
    folder_ = folder_template;
    std::ofstream(folder_ + "/xorg.conf") << live::kDummyXorgConfig;
    for (int number = kFirstDisplay; number <= kLastDisplay && pid_ < 0; ++number) {
      const std::string name = std::to_string(number);
      if (PathExists("/tmp/.X11-unix/X" + name) || PathExists("/tmp/.X" + name + "-lock")) continue;
      Start(name);
    }
    if (pid_ < 0) error_ = "Xorg did not start; its log is in " + folder_;
  }

  ~DummyXorg() {
    // pid_ stays -1 when no server started, and kill with -1 would signal every process the caller
    // may signal.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status;
      const Clock::time_point deadline = Clock::now() + milliseconds(3000);
      // waitpid with WNOHANG gives 0 while the server still runs. It has 3 seconds to end after
      // SIGTERM; then SIGKILL ends it and the blocking wait reaps it.
      while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
          kill(pid_, SIGKILL);
          waitpid(pid_, &status, 0);
          break;
        }
        std::this_thread::sleep_for(milliseconds(10));
      }
    }
    std::error_code ignored;
    // After a failure the folder stays, because error_ points the reader to the log in it. This
    // also skips the removal when mkdtemp failed and folder_ is empty.
    if (error_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  const std::string& error() const { return error_; }
  const std::string& display() const { return display_; }

  // The standard output of an X utility run against this server.
  std::string Run(const std::string& command) const {
    std::string output;
    // The shell runs the whole string, for example "xrandr --current -display :200 2>/dev/null".
    // Error output and the exit status are dropped, so a failing command shows only as missing or
    // empty output.
    std::FILE* pipe = popen((command + " -display " + display_ + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      output.append(buffer, count);
    }
    // pclose waits for the command to end, so a mode change made through Run has been requested
    // and the utility is gone when Run returns.
    pclose(pipe);
    return output;
  }

  // The root window's size as a new client sees it, "800x600".
  std::string RootSize() const {
    std::smatch match;
    const std::string info = Run("xdpyinfo");
    static const std::regex kDimensions(R"(dimensions:\s+(\d+x\d+) pixels)");
    // Gives an empty string when xdpyinfo cannot connect, which matches no expected size and so
    // fails the comparison.
    return std::regex_search(info, match, kDimensions) ? match[1].str() : "";
  }

 private:
  // Starts the server on display `name`; it writes the number to fd 3 once it accepts clients.
  void Start(const std::string& name) {
    int ready[2];
    // Close-on-exec keeps the pipe's own ends from leaking into the server, which gets the copy
    // made at descriptor 3 below.
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    const std::string log = folder_ + "/Xorg.log";
    // -noreset keeps the server from starting over when its last client disconnects, as
    // short-lived utilities do. The "3" after -displayfd must match the descriptor set up below.
    std::vector<std::string> argv = {
        "Xorg",     "-config", folder_ + "/xorg.conf", "-noreset", "-nolisten", "tcp",
        "-logfile", log,       "-displayfd",           "3",        ":" + name};
    std::vector<char*> args;
    // The pointers refer into argv's strings, so argv must stay unchanged until the spawn. The
    // list has to end with a null pointer.
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Appending keeps the output of earlier attempts, since each number tried writes to the same
    // file. Descriptor 1 must be opened before it is copied to 2.
    posix_spawn_file_actions_addopen(&actions, 1, (folder_ + "/output").c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    pid_t pid = -1;
    const bool spawned = posix_spawnp(&pid, "Xorg", &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to be closed here. Otherwise read would never report end of file
    // if the server died, and the loop would sit out the whole timeout.
    close(ready[1]);

    std::string answer;
    const Clock::time_point deadline = Clock::now() + kStartTimeout;
    // The number may arrive in pieces, such as "20" and then "0\n", so reading goes on until the
    // newline.
    while (spawned && answer.find('\n') == std::string::npos) {
      // Recomputed on each pass, so the 10 seconds cover the whole answer and not each piece of
      // it.
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
      pollfd readable = {ready[0], POLLIN, 0};
      if (left <= 0 || poll(&readable, 1, static_cast<int>(left)) <= 0) break;
      char buffer[32];
      const ssize_t count = read(ready[0], buffer, sizeof buffer);
      if (count <= 0) break;
      answer.append(buffer, static_cast<std::size_t>(count));
    }
    close(ready[0]);
    // Only the exact number asked for counts: for display 200 the answer must be "200\n". A
    // timeout or an early end of file leaves a different string and takes the branch below.
    if (spawned && answer == name + "\n") {
      pid_ = pid;
      display_ = ":" + name;
    } else if (spawned) {
      // Taken by another server meanwhile, or failed: the caller tries the next number.
      kill(pid, SIGKILL);
      int status;
      // Reaps the killed server so that no zombie stays behind while further numbers are tried.
      waitpid(pid, &status, 0);
    }
  }

  std::string error_;
  std::string folder_;
  std::string display_;
  pid_t pid_ = -1;
};

class XRandrDisplayTest : public ::testing::Test {
 protected:
  // Runs once before the fixture's tests. An unmet requirement is only recorded here, leaving
  // server_ null; SetUp then skips each test with that reason.
  static void SetUpTestSuite() {
    if (geteuid() != 0) {
      skip_reason_ = "Xorg with the dummy driver needs root";
    } else if (std::string missing =
                   live::XSession::MissingPrograms({"Xorg", "xdpyinfo", "xrandr"});
               !missing.empty()) {
      skip_reason_ = "not installed: " + missing;
    } else if (!PathExists(kDummyDriver)) {
      skip_reason_ = "not installed: xserver-xorg-video-dummy";
    } else {
      server_ = new DummyXorg();
    }
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    // Must come before any use of server_, which is null when there is a reason to skip. A server
    // that was tried and did not start is a failure, not a skip.
    if (!skip_reason_.empty()) GTEST_SKIP() << skip_reason_;
    ASSERT_TRUE(server_->error().empty()) << server_->error();
    display_ = std::make_unique<XRandrDisplay>(server_->display());
    ASSERT_TRUE(display_->connected());
  }

  // A test that failed half-way leaves the next one the server as it found it.
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when display_ is still null.
    if (display_ && display_->CurrentValues().width != 1024) display_->Apply(ModeOf(1024, 768));
  }

  // The offered mode of this size at 60 Hz.
  DisplayModeRecord ModeOf(std::uint32_t width, std::uint32_t height) {
    std::vector<DisplayModeRecord> modes = display_->Modes();
    auto mode = std::find_if(modes.begin(), modes.end(), [&](const DisplayModeRecord& m) {
      // The record carries a whole number of hertz, so a 59.92 Hz mode is found as 60.
      return m.width == width && m.height == height && m.frequency == 60;
    });
    EXPECT_NE(mode, modes.end()) << width << "x" << height << " is not offered";
    // A missing mode is reported without stopping the test, and the caller goes on with a default
    // record.
    return mode != modes.end() ? *mode : DisplayModeRecord{};
  }

  static inline std::string skip_reason_;
  static inline DummyXorg* server_ = nullptr;
  std::unique_ptr<XRandrDisplay> display_;
};

TEST_F(XRandrDisplayTest, ListsTheOutputsModesInTheServersOrder) {
  // xrandr --verbose gives each mode of the output a line of its own: "  800x600 (0x62) ...".
  std::vector<std::string> listed;
  const std::string xrandr = server_->Run("xrandr --current --verbose");
  // The newline and indentation before the size pass over the output's own line, which starts with
  // its name.
  static const std::regex kModeLine(R"(\n\s+(\d+x\d+) \((0x[0-9a-f]+)\))");
  for (auto it = std::sregex_iterator(xrandr.begin(), xrandr.end(), kModeLine);
       it != std::sregex_iterator(); ++it) {
    // The hexadecimal id becomes decimal to match backend_id: "800x600 (0x62)" is listed as
    // "800x600 98".
    listed.push_back((*it)[1].str() + " " +
                     std::to_string(std::stoul((*it)[2].str(), nullptr, 16)));
  }
  std::vector<std::string> ours;
  for (const DisplayModeRecord& mode : display_->Modes()) {
    ours.push_back(std::to_string(mode.width) + "x" + std::to_string(mode.height) + " " +
                   std::to_string(mode.backend_id));
    EXPECT_EQ(mode.bits, 32u) << "depth 24 is stored in 32 bits per pixel";
    EXPECT_EQ(mode.orientation, 0) << "the only output sits at the left edge";
  }
  // Without this, two empty lists would compare equal and pass.
  EXPECT_GE(ours.size(), 2u);
  EXPECT_EQ(ours, listed);

  // The modelines' rates are 59.92 and 59.86 Hz.
  const DisplayModeRecord wide = ModeOf(1024, 768);
  const DisplayModeRecord small = ModeOf(800, 600);
  EXPECT_NE(wide.backend_id, small.backend_id);
  EXPECT_EQ(display_->CurrentValues(),
            (DisplayValues{.refresh = 60, .width = 1024, .height = 768, .bits = 32}));
  EXPECT_EQ(display_->CurrentMode(), wide);
}

TEST_F(XRandrDisplayTest, SwitchesTo800x600AndBack) {
  const DisplayModeRecord wide = ModeOf(1024, 768);
  const DisplayModeRecord small = ModeOf(800, 600);

  ASSERT_EQ(display_->Apply(small), DisplayChange::kSwitched);
  EXPECT_EQ(server_->RootSize(), "800x600");
  EXPECT_EQ(display_->CurrentValues(),
            (DisplayValues{.refresh = 60, .width = 800, .height = 600, .bits = 32}));
  EXPECT_EQ(display_->CurrentMode(), small);

  ASSERT_EQ(display_->Apply(wide), DisplayChange::kSwitched);
  EXPECT_EQ(server_->RootSize(), "1024x768");
  EXPECT_EQ(display_->CurrentMode(), wide);
}

TEST_F(XRandrDisplayTest, ASwitchAnotherProgramMakesIsSeenAtTheNextQuestion) {
  // "DUMMY0 connected primary 1024x768+0+0 ...": the output's name opens its line.
  std::smatch connected;
  const std::string listing = server_->Run("xrandr --current");
  // The space before "connected" keeps a "disconnected" output from matching.
  ASSERT_TRUE(std::regex_search(listing, connected, std::regex(R"((\S+) connected)")));
  const std::string name = connected[1].str();
  // Asking before the outside switch means that an answer remembered from here would show up below
  // as a stale 1024.
  ASSERT_EQ(display_->CurrentValues().width, 1024);
  server_->Run("xrandr --output " + name + " --mode 800x600");
  EXPECT_EQ(display_->CurrentValues(),
            (DisplayValues{.refresh = 60, .width = 800, .height = 600, .bits = 32}));
  EXPECT_EQ(display_->CurrentMode(), ModeOf(800, 600));
  const std::optional<ScreenArea> area = display_->ScreenAreaNow();
  ASSERT_TRUE(area.has_value());
  EXPECT_EQ(area->width, 800);
  server_->Run("xrandr --output " + name + " --mode 1024x768");
  EXPECT_EQ(display_->CurrentValues().width, 1024);
}

TEST_F(XRandrDisplayTest, ManagerSwitchesAtStartUpAndRestoresAtShutdown) {
  // Any text the manager reports through this callback fails the test.
  app::DisplayModeManager manager(*display_,
                                  [](const std::string& text) { ADD_FAILURE() << text; });

  EXPECT_TRUE(manager.SwitchToDesignScreen());
  EXPECT_EQ(server_->RootSize(), "800x600");
  EXPECT_EQ(manager.mode_to_restore(), ModeOf(1024, 768));
  manager.RestoreEarlierMode();
  EXPECT_EQ(server_->RootSize(), "1024x768");
  EXPECT_EQ(display_->CurrentValues().refresh, 60);
  // X has no 16-bit mode beside a 24-bit root.
  EXPECT_FALSE(manager.SwitchTo(800, 600, 16));
}

TEST_F(XRandrDisplayTest, ModeOfAnotherServerIsRefused) {
  // Starts from a mode that is really offered and changes only its id, so the refusal cannot come
  // from the size or rate.
  DisplayModeRecord unknown = ModeOf(800, 600);
  unknown.backend_id = 0x7fffffff;
  EXPECT_EQ(display_->Apply(unknown), DisplayChange::kRefused);
  EXPECT_EQ(server_->RootSize(), "1024x768");
}

// Stands outside the fixture, so it runs without root or Xorg. With no connection, Apply answers
// kFailed, as opposed to kRefused for an unknown mode on a live server.
TEST(XRandrDisplayWithoutServerTest, AnswersEmptyAndRefusesToSwitch) {
  XRandrDisplay display(":9999");  // nothing listens there
  EXPECT_FALSE(display.connected());
  EXPECT_EQ(display.CurrentValues(), DisplayValues{});
  EXPECT_TRUE(display.Modes().empty());
  EXPECT_FALSE(display.CurrentMode().has_value());
  EXPECT_EQ(display.Apply(DisplayModeRecord{.width = 800, .height = 600}), DisplayChange::kFailed);
}

}  // namespace
}  // namespace vonkel::platform

namespace vonkel::platform {
namespace {

// The whole program on a screen it has to switch: 800x600 while it runs, the earlier mode after.
TEST_F(XRandrDisplayTest, MenuRunsAt800x600AndPutsTheEarlierModeBack) {
  ASSERT_EQ(server_->RootSize(), "1024x768");
  const std::filesystem::path package =
      std::filesystem::temp_directory_path() / ("vonkel-switch-" + std::to_string(getpid()));
  std::filesystem::create_directories(package);
  const pid_t menu = fork();
  // Stops here if fork failed, as the kill below would otherwise be given -1.
  ASSERT_GE(menu, 0);
  if (menu == 0) {
    if (chdir(package.c_str()) != 0) _exit(127);
    setenv("DISPLAY", server_->display().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl(VONKEL_EXE, VONKEL_EXE, static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit ends the child without running the test program's exit
    // handlers or flushing its copied buffers, and 127 makes the status check below fail.
    _exit(127);
  }
  const bool switched = live::XSession::WaitUntil([&] { return server_->RootSize() == "800x600"; },
                                                  std::chrono::seconds(20));
  EXPECT_TRUE(switched) << "the screen while the menu runs: " << server_->RootSize();
  kill(menu, SIGTERM);
  int status = 0;
  // The program must have ended before the root size is checked, since it restores the mode on its
  // way out. Exit code 0 is expected, so dying from SIGTERM itself counts as a failure.
  waitpid(menu, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(server_->RootSize(), "1024x768") << "the earlier mode after it ends";
  std::filesystem::remove_all(package);
}

}  // namespace
}  // namespace vonkel::platform
