// The real menu with its documents folder (and so the learner register) on an sshfs share whose
// server stops answering (SIGSTOP): Return on the name screen still reaches the activities
// within a second, SIGTERM still ends the menu within two with the panel back, a copy left
// hanging on the share does not keep a new start from showing its window, and the learner kept
// in the spool during the stall reaches the register once the server answers again.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/x_session.h"

namespace vonkel::live {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kTitle = "Vonkel Gr 0-1";
constexpr const char* kLearner = "zandile";

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

pid_t ReadPid(const fs::path& file) {
  std::istringstream in(Contents(file));
  pid_t pid = -1;
  in >> pid;
  return in ? pid : -1;
}

// The process and all its descendants, found from /proc.
std::vector<pid_t> WithDescendants(pid_t root) {
  std::vector<pid_t> family{root};
  for (std::size_t i = 0; i < family.size(); ++i) {
    std::error_code error;
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
      const std::string name = it->path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string line = Contents(it->path() / "stat");
      const auto close = line.rfind(')');
      if (close == std::string::npos) continue;
      char state = 0;
      pid_t parent = 0;
      std::istringstream(line.substr(close + 1)) >> state >> parent;
      if (parent == family[i]) family.push_back(static_cast<pid_t>(std::stol(name)));
    }
  }
  return family;
}

void SignalAll(const std::vector<pid_t>& processes, int signal) {
  for (pid_t pid : processes) ::kill(pid, signal);
}

TEST(StalledRegisterShareTest, NameScreenEndAndNewStartNeverWaitForTheShare) {
  const std::string missing =
      XSession::MissingPrograms({"Xvfb", "openbox", "tint2", "xdotool", "unshare", "nsenter",
                                 "sshfs", "ssh-keygen", "mountpoint", "ip"});
  if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
  if (!fs::exists("/usr/sbin/sshd")) GTEST_SKIP() << "not installed: sshd";
  if (geteuid() != 0) GTEST_SKIP() << "needs root for namespaces and a mount of its own";
  XSession x({.window_manager = true, .panel = true});
  ASSERT_TRUE(x.running()) << x.error();
  const std::vector<unsigned long> docks = x.DockWindows();
  ASSERT_TRUE(x.AllViewable(docks));

  // The documents folder's parent is taken lower-cased, so the share has a name without
  // capitals; the folder is made as the package's maintainer scripts make it.
  const fs::path share = "/tmp/vonkel-stalled-register-" + std::to_string(getpid());
  struct RemoveShare {
    fs::path path;
    ~RemoveShare() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } remove_share{share};
  fs::create_directories(share / "package" / "documents");
  fs::permissions(share / "package" / "documents", fs::perms::all | fs::perms::sticky_bit);
  const fs::path mount = share / "mnt";
  const fs::path register_file = share / "package" / "documents" / "gr01_students.dat";

  // The namespaces stay while a placeholder runs; each menu joins them.
  const pid_t namespaces =
      x.Start({"unshare", "-m", "-n", "--propagation", "private", "sh",
               std::string(VONKEL_SOURCE_DIR) + "/tests/live/support/stalling_share.sh",
               share.string(), "sleep", "300"});
  ASSERT_GT(namespaces, 0);
  // Its server, mount and namespaces go before their folder does, on every way out.
  struct StopShare {
    XSession& session;
    pid_t pid;
    ~StopShare() { session.Stop(pid); }
  } stop_share{x, namespaces};
  ASSERT_TRUE(XSession::WaitUntil([&] { return ReadPid(share / "command.pid") > 0; },
                                  std::chrono::seconds(20)))
      << "the share was not mounted";
  const pid_t placeholder = ReadPid(share / "command.pid");
  const pid_t server = ReadPid(share / "sshd.pid");
  ASSERT_GT(server, 0);
  // A sanitizer's leak check at the end would stop every thread first, and waits for ever on
  // one the kernel holds on the stalled share: the end is measured without it.
  auto start_menu = [&] {
    return x.Start({"nsenter", "-t", std::to_string(placeholder), "-m", "-n", "env",
                    "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0",
                    "ALLUSERSPROFILE=" + mount.string(), VONKEL_EXE});
  };

  const pid_t first = start_menu();
  ASSERT_GT(first, 0);
  ASSERT_TRUE(XSession::WaitUntil([&] { return x.ClientTitled(kTitle).has_value(); },
                                  std::chrono::seconds(30)))
      << "the menu window did not appear";
  ASSERT_TRUE(XSession::WaitUntil([&] { return x.NoneViewable(docks); }));
  // The door opens; the Afrikaans arrow brings the name screen.
  std::this_thread::sleep_for(std::chrono::milliseconds(4500));
  x.Run({"xdotool", "mousemove", "479", "274", "sleep", "0.3", "click", "1"});
  ASSERT_TRUE(XSession::WaitUntil([&] { return x.ClientsTitled(kTitle).size() == 2; }))
      << "the name screen never came";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  // The share stops answering; the name is typed and taken.
  struct ResumeServer {
    std::vector<pid_t> processes;
    ~ResumeServer() { SignalAll(processes, SIGCONT); }
  } stopped{WithDescendants(server)};
  SignalAll(stopped.processes, SIGSTOP);
  x.Run({"xdotool", "type", "--delay", "50", kLearner});
  const auto returned = Clock::now();
  x.Run({"xdotool", "key", "Return"});
  // The name window closes, and the menu's own window stays: the activities.
  EXPECT_TRUE(XSession::WaitUntil([&] { return x.ClientsTitled(kTitle).size() == 1; },
                                  std::chrono::seconds(20)))
      << "the name screen never closed";
  const long long to_activities = MillisecondsSince(returned);
  std::cout << "FIGURES Return to the activities during the stall: " << to_activities << " ms"
            << std::endl;
  EXPECT_LT(to_activities, 1000);
  EXPECT_FALSE(ProcessEnded(first)) << "the menu ended instead of showing the activities";

  const auto terminated = Clock::now();
  EXPECT_EQ(::kill(first, SIGTERM), 0);
  EXPECT_TRUE(XSession::WaitUntil([&] { return ProcessEnded(first) && x.AllViewable(docks); },
                                  std::chrono::seconds(10)))
      << "the menu did not end on SIGTERM with the panel back";
  const long long to_end = MillisecondsSince(terminated);
  std::cout << "FIGURES SIGTERM to the end with the panel back during the stall: " << to_end
            << " ms" << std::endl;
  EXPECT_LT(to_end, 2000);

  // Its threads waiting in the kernel on the share may keep the process, and so its
  // single-instance lock, until the server answers: it shows no window any more. Where the
  // kernel let it go at once, a copy stopped after taking the lock stands in for it.
  const std::string lock_folder = "/tmp/vonkel-" + std::to_string(geteuid());
  auto lock_names = [&](pid_t holder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(lock_folder, error)) {
      if (entry.path().extension() == ".lock" &&
          entry.path().filename().string().find(x.display().substr(1)) != std::string::npos &&
          ReadPid(entry.path()) == holder) {
        return true;
      }
    }
    return false;
  };
  const bool lingers = fs::exists("/proc/" + std::to_string(first) + "/task") && lock_names(first);
  std::cout << "the ended menu " << (lingers ? "lingers on the share, holding its lock" : "is gone")
            << std::endl;
  pid_t hanging = -1;
  if (!lingers) {
    hanging = start_menu();
    ASSERT_GT(hanging, 0);
    ASSERT_TRUE(XSession::WaitUntil([&] { return lock_names(hanging); }, std::chrono::seconds(20)))
        << "the second copy never took the lock";
    ::kill(hanging, SIGSTOP);
    ASSERT_FALSE(x.ClientTitled(kTitle).has_value())
        << "the second copy showed its window before it could be stopped";
  }
  const auto started = Clock::now();
  const pid_t fresh = start_menu();
  ASSERT_GT(fresh, 0);
  EXPECT_TRUE(XSession::WaitUntil([&] { return x.ClientTitled(kTitle).has_value(); },
                                  std::chrono::seconds(20)))
      << "a new start showed no window while the old copy hangs";
  const long long to_window = MillisecondsSince(started);
  std::cout << "FIGURES a new start beside the hanging copy, during the stall, to its window: "
            << to_window << " ms" << std::endl;
  EXPECT_LT(to_window, 5000);

  // The server answers again: the running menu writes the spooled learner to the register.
  SignalAll(stopped.processes, SIGCONT);
  const auto resumed = Clock::now();
  auto records_of_learner = [&] {
    std::string text = Contents(register_file);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int records = 0;
    for (auto at = text.find(kLearner); at != std::string::npos; at = text.find(kLearner, at + 1)) {
      ++records;
    }
    return records;
  };
  EXPECT_TRUE(
      XSession::WaitUntil([&] { return records_of_learner() > 0; }, std::chrono::seconds(20)))
      << "the learner named during the stall never reached the register";
  std::cout << "FIGURES the spooled learner in the register " << MillisecondsSince(resumed)
            << " ms after the server resumed" << std::endl;
  // Once the spool is empty, both copies have done with the name: one record, not two.
  const fs::path spool = fs::path(x.folder()) / "data" / "vonkel" / "register-spool";
  EXPECT_TRUE(
      XSession::WaitUntil([&] { return Contents(spool).empty(); }, std::chrono::seconds(20)))
      << "the spool still holds: " << Contents(spool);
  EXPECT_EQ(records_of_learner(), 1);

  x.Stop(fresh);
  x.Stop(first);
  if (hanging > 0) {
    ::kill(hanging, SIGKILL);
    x.Stop(hanging);
  }
}

}  // namespace
}  // namespace vonkel::live
