/*
 * Blocks the watched signals in the constructing thread, so threads started later inherit the mask
 * and the signals wait until the watcher's thread takes them with sigwait. The handler therefore
 * runs as ordinary code, not inside a signal handler.
 */
#include "platform/posix/signal_watcher.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

namespace vonkel::platform {

namespace {
sigset_t WatchedSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGUSR2);  // wakes the watcher for its own end
  return set;
}
std::atomic<bool> g_stopping{false};
}  // namespace

SignalWatcher::SignalWatcher() {
  sigset_t set = WatchedSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  thread_ = std::thread([this, set] {
    for (;;) {
      int signal = 0;
      if (sigwait(&set, &signal) != 0) continue;
      if (signal == SIGUSR2 && g_stopping) return;
      if (signal == SIGUSR2) continue;
      // The handler runs with the mutex held, so it must not call SetHandler itself: that would
      // wait for its own lock.
      std::lock_guard lock(mutex_);
      if (handler_) {
        handler_(signal);
      } else {
        // Too early for anyone to act on it: kept for the handler to come.
        waiting_.push_back(signal);
      }
    }
  });
}

SignalWatcher::~SignalWatcher() {
  // The flag is set before the signal is sent: a SIGUSR2 that finds it unset is ignored, and join
  // would then wait for good.
  g_stopping = true;
  pthread_kill(thread_.native_handle(), SIGUSR2);
  thread_.join();
}

void SignalWatcher::SetHandler(std::function<void(int)> handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
  if (!handler_) return;
  for (int signal : waiting_) handler_(signal);
  waiting_.clear();
}

}  // namespace vonkel::platform
