#pragma once
// Turns the console's control events (Ctrl+C, Ctrl+Break, the console closed, logoff,
// shutdown) into a request to close, so the program can close its window normally and undo
// its desktop changes. The windows' own end-of-session messages come through Win32Video.

#include <functional>
#include <mutex>

namespace vonkel::platform {

class Win32EndRequests {
 public:
  // Installs the console control handler; one object at a time.
  Win32EndRequests();
  ~Win32EndRequests();
  Win32EndRequests(const Win32EndRequests&) = delete;
  Win32EndRequests& operator=(const Win32EndRequests&) = delete;

  // Called on the system's handler thread for every control event; set before events matter.
  void SetHandler(std::function<void()> request_close);
  // Tells a waiting handler that the program has finished closing. For a closed console,
  // logoff and shutdown the system ends the process when the handler returns, so the handler
  // waits for this (a few seconds at most).
  void Finished();

  // What the console control handler does with `event` (CTRL_*_EVENT); true: handled.
  bool OnControlEvent(unsigned long event);

 private:
  std::mutex mutex_;
  std::function<void()> request_close_;
  void* finished_ = nullptr;  // manual-reset event (HANDLE)
};

// How long a handler waits for the program to finish closing: below the five seconds the
// system allows a closed console.
inline constexpr unsigned kEndWaitMs = 4500;

}  // namespace vonkel::platform
