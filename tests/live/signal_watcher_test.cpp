// The signals that ask the program to end reach it even when they come before it is ready.

#include "platform/posix/signal_watcher.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace vonkel::platform {
namespace {

// True while `signal` waits to be taken by the process.
bool Pending(int signal) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("ShdPnd:", 0) == 0 || line.rfind("SigPnd:", 0) == 0) {
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      if ((mask >> (signal - 1)) & 1) return true;
    }
  }
  return false;
}

bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 500 && !condition(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

TEST(SignalWatcherTest, SignalBeforeTheHandlerIsHandedToIt) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    SignalWatcher watcher;
    ASSERT_EQ(kill(getpid(), signal), 0);
    // The watcher has taken it, with no handler yet.
    ASSERT_TRUE(WaitFor([&] { return !Pending(signal); }));
    std::atomic<int> received{0};
    watcher.SetHandler([&](int s) { received = s; });
    EXPECT_TRUE(WaitFor([&] { return received == signal; }));
    watcher.SetHandler(nullptr);
  }
}

TEST(SignalWatcherTest, SignalAfterTheHandlerIsSetArrivesOnce) {
  SignalWatcher watcher;
  std::atomic<int> count{0};
  watcher.SetHandler([&](int) { ++count; });
  ASSERT_EQ(kill(getpid(), SIGTERM), 0);
  EXPECT_TRUE(WaitFor([&] { return count == 1; }));
  watcher.SetHandler([&](int) { ++count; });
  EXPECT_EQ(count, 1) << "nothing is handed twice";
  watcher.SetHandler(nullptr);
}

}  // namespace
}  // namespace vonkel::platform
