#pragma once
// Turns SIGTERM, SIGINT and SIGHUP into a call on a thread of its own, so the program can close
// its window normally and undo its desktop changes (a logout must not leave them behind).

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vonkel::platform {

class SignalWatcher {
 public:
  // Blocks the signals for the whole process: construct before any other thread starts.
  SignalWatcher();
  ~SignalWatcher();
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

  // Called on the watcher's thread for every signal received. Signals that came while no
  // handler was set are handed to the next one, at once (on the caller's thread).
  void SetHandler(std::function<void(int signal)> handler);

 private:
  std::thread thread_;
  std::mutex mutex_;
  std::function<void(int)> handler_;
  std::vector<int> waiting_;
};

}  // namespace vonkel::platform
