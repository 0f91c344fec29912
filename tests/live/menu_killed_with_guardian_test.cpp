// The real program and its guardian both killed (the guardian first): the panel stays hidden and
// the buttons as the run left them until the next start, which puts them back from the run's
// record and gives the desktop back again when it ends, by a signal or killed on its own.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/x_session.h"

namespace vonkel::live {
namespace {

namespace fs = std::filesystem;

// Runs the program twice in one X session: the first run and its guardian die by SIGKILL, so
// neither can tidy up, and the second run has to repair what they left. Both runs get the same
// runtime folder, where the .state record lies, and that is how the second learns what the first
// changed. The fixture notes the panel's windows before any run and polls panel, buttons and
// record; its cases pair what the first run altered with how the second ends. A separate test,
// which needs root, does the same for a switched screen mode without the fixture.
constexpr const char* kTitle = "Vonkel Gr 0-1";

void Pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The children of `process` whose name is `name`.
std::vector<pid_t> ChildrenNamed(pid_t process, const std::string& name) {
  std::vector<pid_t> found;
  // The kernel lists here the direct children of the main thread, as pids separated by spaces. If
  // the process is gone the file can't be read, the loop is skipped and the result is empty.
  std::ifstream list("/proc/" + std::to_string(process) + "/task/" + std::to_string(process) +
                     "/children");
  for (pid_t child; list >> child;) {
    // The kernel cuts this name to 15 characters. "vonkel-guardian" is exactly 15 long, so it
    // still compares equal; a longer name would not match.
    std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
    std::string command;
    std::getline(comm, command);
    if (command == name) found.push_back(child);
  }
  return found;
}

enum class FirstRun { kDoorScreen, kLeftHanded };
enum class NextRunEnds { kBySignal, kKilledAlone };

struct Case {
  FirstRun first;
  NextRunEnds next;
};

// GoogleTest finds this by argument-dependent lookup and prints a case with it in place of its raw
// bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << (c.first == FirstRun::kDoorScreen ? "door screen" : "left-handed") << ", then "
       << (c.next == NextRunEnds::kBySignal ? "a signal" : "killed alone");
}

class MenuKilledWithGuardianTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const std::string missing =
        XSession::MissingPrograms({"Xvfb", "openbox", "tint2", "xdotool", "xmodmap", "env"});
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
    x_ = std::make_unique<XSession>(XSessionOptions{.window_manager = true, .panel = true});
    ASSERT_TRUE(x_->running()) << x_->error();
    // Taken before the menu starts, while the panel is still in view; later checks look at these
    // same window ids.
    docks_ = x_->DockWindows();
    ASSERT_FALSE(docks_.empty());
    // A runtime folder of the test's own, so the record is the test's alone.
    runtime_ = fs::path(x_->folder()) / "runtime";
    fs::create_directory(runtime_);
    // Replaces the mode with 0700, whatever the umask gave, as the XDG standard asks of a runtime
    // folder.
    fs::permissions(runtime_, fs::perms::owner_all);
    package_ = fs::path(x_->folder()) / "package";
    fs::create_directories(package_ / "shared");
  }

  // Returns once the window is up and the panel hidden. env replaces itself with the program, so
  // the pid is the program's own, which the kills and the search for its children rely on.
  pid_t StartMenu() {
    const pid_t menu =
        x_->Start({"env", "-C", package_.string(), "XDG_RUNTIME_DIR=" + runtime_.string(),
                   "ALLUSERSPROFILE=" + (package_ / "shared").string(), VONKEL_EXE});
    EXPECT_GT(menu, 0);
    EXPECT_TRUE(XSession::WaitUntil([&] { return x_->ClientTitled(kTitle).has_value(); },
                                    std::chrono::seconds(20)))
        << "the menu window did not appear";
    EXPECT_TRUE(XSession::WaitUntil([&] { return x_->NoneViewable(docks_); }))
        << "the panel was hidden";
    return menu;
  }

  bool RecordExists() const {
    for (const auto& entry : fs::directory_iterator(runtime_)) {
      if (entry.path().extension() == ".state") return true;
    }
    return false;
  }

  bool PanelShown() { return x_->AllViewable(docks_); }
  // Physical buttons 1 and 3 must report themselves: 1 2 3 passes, 3 2 1 fails, and so does a map
  // with fewer than three entries.
  bool ButtonsNormal() {
    const std::vector<int> map = x_->PointerMapping();
    return map.size() >= 3 && map[0] == 1 && map[2] == 3;
  }

  std::unique_ptr<XSession> x_;
  std::vector<unsigned long> docks_;
  fs::path runtime_, package_;
};

TEST_P(MenuKilledWithGuardianTest, NextStartGivesTheDesktopBack) {
  const pid_t first = StartMenu();
  if (GetParam().first == FirstRun::kDoorScreen) {
    // Nothing is clicked in this case, so the buttons stay normal and the panel is what the next
    // run has to restore.
    Pause(1500);
  } else {
    Pause(4500);  // the intro ends and the door opens; the arrow brings the name screen
    // On a busy machine the door may open late: the arrow is clicked until the screen is up.
    ASSERT_TRUE(XSession::WaitUntil(
        [&] {
          // Each round clicks once, then gives the second window two seconds to appear before
          // another click; clicking stops as soon as it is there.
          x_->Run({"xdotool", "mousemove", "479", "274", "sleep", "0.3", "click", "1"});
          return XSession::WaitUntil([&] { return x_->ClientsTitled(kTitle).size() == 2; },
                                     std::chrono::seconds(2));
        },
        std::chrono::seconds(15)))
        << "the name screen came up";
    Pause(500);
    x_->Run({"xdotool", "type", "--delay", "60", "thandi"});
    x_->Run({"xdotool", "mousemove", "506", "403", "sleep", "0.5", "click", "1"});
    ASSERT_TRUE(XSession::WaitUntil([&] { return x_->ClientTitled("Confirm").has_value(); }))
        << "the question about the buttons came up";
    Pause(500);
    x_->Run({"xdotool", "key", "Return"});  // Yes: swap the buttons
    ASSERT_TRUE(XSession::WaitUntil([&] { return x_->PointerMapping().at(0) == 3; }))
        << "the left hand was chosen";
  }
  ASSERT_TRUE(RecordExists()) << "the run wrote down what it changed";
  const std::vector<pid_t> guardians = ChildrenNamed(first, "vonkel-guardian");
  ASSERT_EQ(guardians.size(), 1u);
  // SIGKILL can't be caught. The guardian goes first, as it could otherwise outlive the program
  // and restore the desktop itself.
  ASSERT_EQ(::kill(guardians[0], SIGKILL), 0);
  ASSERT_EQ(::kill(first, SIGKILL), 0);
  x_->Stop(first);
  // That nothing happens can't be polled for, so a late restore gets a second to show itself.
  Pause(1000);
  ASSERT_FALSE(PanelShown()) << "with its guardian gone, nobody else puts the panel back";
  const bool left_swapped = GetParam().first == FirstRun::kLeftHanded;
  // The left-handed case must still be swapped and the door case must not: a map of 3 2 1 makes
  // both sides true.
  ASSERT_EQ(!ButtonsNormal(), left_swapped);

  // The next start finds the panel (it hides it again) and sets the buttons right.
  const pid_t next = StartMenu();
  EXPECT_TRUE(XSession::WaitUntil([&] { return ButtonsNormal(); })) << "buttons unswapped";
  Pause(1500);
  // Still running here, so the buttons were put right during the run and not by its end.
  ASSERT_FALSE(ProcessEnded(next));
  if (GetParam().next == NextRunEnds::kBySignal) {
    ASSERT_EQ(::kill(next, SIGTERM), 0);
    EXPECT_TRUE(XSession::WaitUntil([&] { return ProcessEnded(next); }, std::chrono::seconds(10)));
  } else {
    // Only the program is killed this time; its own guardian is left alive to restore the desktop.
    ASSERT_EQ(::kill(next, SIGKILL), 0);
  }
  EXPECT_TRUE(
      XSession::WaitUntil([&] { return PanelShown() && ButtonsNormal(); }, std::chrono::seconds(3)))
      << "panel and buttons are back";
  x_->Stop(next);
  // Polled, as the record may go a little after the panel and buttons are back.
  EXPECT_TRUE(XSession::WaitUntil([&] { return !RecordExists(); })) << "no record is left";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, MenuKilledWithGuardianTest,
    ::testing::Values(Case{FirstRun::kDoorScreen, NextRunEnds::kBySignal},
                      Case{FirstRun::kLeftHanded, NextRunEnds::kKilledAlone}),
    [](const ::testing::TestParamInfo<Case>& info) {
      // Test names may not hold the spaces and comma that PrintTo writes, hence
      // DoorScreenThenSignal and LeftHandedThenKilledAlone.
      return std::string(info.param.first == FirstRun::kDoorScreen ? "DoorScreen" : "LeftHanded") +
             (info.param.next == NextRunEnds::kBySignal ? "ThenSignal" : "ThenKilledAlone");
    });

}  // namespace
}  // namespace vonkel::live

namespace vonkel::live {
namespace {

int RootWidth(XSession& x) {
  const std::string info = x.Run({"xwininfo", "-root"}).output;
  const std::size_t at = info.find("Width:");
  // Skips the six characters of "Width:"; stoi passes over the blanks and stops after the digits.
  // Without that text the result is -1, which equals no expected width, so polling goes on.
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

TEST(MenuKilledWithGuardianOnASwitchedDisplayTest, NextStartPutsTheEarlierModeBack) {
  if (geteuid() != 0) GTEST_SKIP() << "Xorg with the dummy driver needs root";
  const std::string missing = XSession::MissingPrograms({"Xorg", "openbox", "xwininfo", "env"});
  if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
  XSession x({.window_manager = true, .dummy_xorg = true});
  ASSERT_TRUE(x.running()) << x.error();
  ASSERT_EQ(RootWidth(x), 1024);
  const fs::path runtime = fs::path(x.folder()) / "runtime";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  // No display settings file: the display is switched to 800x600.
  auto start = [&] {
    return x.Start({"env", "-C", x.folder(), "XDG_RUNTIME_DIR=" + runtime.string(),
                    "ALLUSERSPROFILE=" + x.folder(), VONKEL_EXE});
  };
  const pid_t first = start();
  ASSERT_TRUE(XSession::WaitUntil([&] { return RootWidth(x) == 800; }, std::chrono::seconds(20)));
  Pause(500);
  const std::vector<pid_t> guardians = ChildrenNamed(first, "vonkel-guardian");
  ASSERT_EQ(guardians.size(), 1u);
  ASSERT_EQ(::kill(guardians[0], SIGKILL), 0);
  ASSERT_EQ(::kill(first, SIGKILL), 0);
  x.Stop(first);
  Pause(1000);
  ASSERT_EQ(RootWidth(x), 800) << "with its guardian gone, the mode stays switched";

  const pid_t next = start();
  // Waits for the window because the width is already 800 from the first run and would not show
  // that the second has started.
  ASSERT_TRUE(XSession::WaitUntil([&] { return x.ClientTitled(kTitle).has_value(); },
                                  std::chrono::seconds(20)));
  Pause(1500);
  ASSERT_EQ(::kill(next, SIGTERM), 0);
  EXPECT_TRUE(XSession::WaitUntil([&] { return ProcessEnded(next); }, std::chrono::seconds(10)));
  // The second run started on a screen already at 800, so 1024 has to come from the first run's
  // record.
  EXPECT_TRUE(XSession::WaitUntil([&] { return RootWidth(x) == 1024; })) << RootWidth(x);
  x.Stop(next);
}

}  // namespace
}  // namespace vonkel::live
