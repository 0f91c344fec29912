#pragma once
// Puts the desktop back when the program could not: a small watcher process, forked at the
// start, waits for the program to end. If it ends without saying that it undid its changes
// itself (killed, crashed, ended with an error), the watcher shows the panels the program hid,
// sets the mouse buttons to their normal meaning and, when the program switched the display
// mode, puts back the mode recorded at the start.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/display.h"

namespace vonkel::platform {

// The display as it was at the start, before the program changed anything.
struct DesktopAtStart {
  std::optional<DisplayModeRecord> mode;
  DisplayValues values;

  bool operator==(const DesktopAtStart&) const = default;
};

// What the watcher does for a program `owner` that ended abnormally; `took_over` and
// `switched_mode` say what the program had begun to change.
void RestoreDesktopOf(const std::string& display_name, long owner, bool took_over,
                      bool switched_mode, const DesktopAtStart& start);

class X11DesktopGuardian {
 public:
  // Forks the watcher, which records the display's mode while the program goes on. Call while
  // the process still has a single thread. nullptr when the watcher cannot be made; a watcher
  // that cannot reach the display ends, and the program then runs unguarded.
  static std::unique_ptr<X11DesktopGuardian> Start(const std::string& display_name = "");
  // The watcher learns that the program ended; it restores unless EndedNormally came first.
  ~X11DesktopGuardian();
  X11DesktopGuardian(const X11DesktopGuardian&) = delete;
  X11DesktopGuardian& operator=(const X11DesktopGuardian&) = delete;

  // Before the first change of the panels or the mouse buttons.
  void DesktopTakenOver();
  // Before a display mode change.
  void DisplayModeSwitched();
  // The program has undone its changes itself: nothing is left to restore.
  void EndedNormally();

  pid_t watcher() const { return watcher_; }

 private:
  X11DesktopGuardian(int channel, pid_t watcher) : channel_(channel), watcher_(watcher) {}
  // Waits, the first time, until the watcher has recorded the display; false when it could not.
  bool WatcherHasRecorded();
  void Tell(char news);

  int channel_;
  pid_t watcher_;
  bool taken_over_told_ = false;
  bool switch_told_ = false;
  bool recorded_known_ = false;
  bool recorded_ = false;
};

}  // namespace vonkel::platform
