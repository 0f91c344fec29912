// The real program on a package folder served over SFTP (sshfs) that stops answering: its
// server is stopped with SIGSTOP, so every call on the mount waits in the kernel. Clicks must
// still be answered within about a second, and the menu must still end on SIGTERM.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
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

pid_t ReadPid(const fs::path& file) {
  std::ifstream in(file);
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
      std::ifstream stat(it->path() / "stat");
      std::string line;
      std::getline(stat, line);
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

TEST(StalledPackageShareTest, ClicksAreAnsweredWithinASecondAndTheMenuStillEnds) {
  const std::string missing = XSession::MissingPrograms(
      {"Xvfb", "openbox", "xdotool", "unshare", "sshfs", "ssh-keygen", "mountpoint", "ip"});
  if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
  if (!fs::exists("/usr/sbin/sshd")) GTEST_SKIP() << "not installed: sshd";
  if (geteuid() != 0) GTEST_SKIP() << "needs root for namespaces and a mount of its own";
  XSession x({.window_manager = true});
  ASSERT_TRUE(x.running()) << x.error();
  const fs::path folder = x.folder();
  fs::create_directories(folder / "package" / "fxsounds");
  // The documents folder is looked for in lower case: a folder of the session's, whose name has
  // capitals, would not be found, and the register would go to the stalled package instead.
  const fs::path shared = "/tmp/vonkel-stalled-share-" + std::to_string(getpid());
  fs::create_directories(shared);
  struct RemoveShared {
    fs::path path;
    ~RemoveShared() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } remove_shared{shared};
  const pid_t share = x.Start(
      {"unshare", "-m", "-n", "--propagation", "private", "sh",
       std::string(VONKEL_SOURCE_DIR) + "/tests/live/support/stalling_share.sh", folder.string(),
       "env", "SDL_AUDIODRIVER=dummy", "ALLUSERSPROFILE=" + shared.string(), VONKEL_EXE});
  ASSERT_GT(share, 0);
  ASSERT_TRUE(XSession::WaitUntil([&] { return x.ClientTitled(kTitle).has_value(); },
                                  std::chrono::seconds(30)))
      << "the menu window did not appear";
  const pid_t menu = ReadPid(folder / "command.pid");
  const pid_t server = ReadPid(folder / "sshd.pid");
  ASSERT_GT(menu, 0);
  ASSERT_GT(server, 0);
  // The door opens; then the share stops answering.
  std::this_thread::sleep_for(std::chrono::milliseconds(4500));
  const std::vector<pid_t> stopped = WithDescendants(server);
  SignalAll(stopped, SIGSTOP);

  // A language arrow: its cue and the name screen's look into the package.
  const auto clicked = Clock::now();
  x.Run({"xdotool", "mousemove", "479", "274", "click", "1"});
  EXPECT_TRUE(XSession::WaitUntil([&] { return x.ClientsTitled(kTitle).size() == 2; },
                                  std::chrono::seconds(20)))
      << "the name screen never came";
  const auto answered = Clock::now() - clicked;
  std::cout << "the click was answered after "
            << std::chrono::duration_cast<std::chrono::milliseconds>(answered).count() << " ms\n";
  EXPECT_LT(answered, std::chrono::milliseconds(1500))
      << "the click was answered after "
      << std::chrono::duration_cast<std::chrono::milliseconds>(answered).count() << " ms";

  // Each letter plays a cue from the package: the next keys do not wait at all.
  const auto typed = Clock::now();
  x.Run({"xdotool", "type", "--delay", "50", "anna"});
  x.Run({"xdotool", "key", "Return"});
  EXPECT_TRUE(XSession::WaitUntil([&] { return x.ClientsTitled(kTitle).size() == 1; },
                                  std::chrono::seconds(20)))
      << "the name screen never closed";
  const auto closed = Clock::now() - typed;
  std::cout << "the name was taken after "
            << std::chrono::duration_cast<std::chrono::milliseconds>(closed).count() << " ms\n";
  EXPECT_LT(closed, std::chrono::milliseconds(1500))
      << "the name was taken after "
      << std::chrono::duration_cast<std::chrono::milliseconds>(closed).count() << " ms";

  EXPECT_EQ(::kill(menu, SIGTERM), 0);
  EXPECT_TRUE(XSession::WaitUntil([&] { return !x.ClientTitled(kTitle).has_value(); },
                                  std::chrono::seconds(10)))
      << "the menu did not end on SIGTERM";
  SignalAll(stopped, SIGCONT);
  x.Stop(share);
}

}  // namespace
}  // namespace vonkel::live
