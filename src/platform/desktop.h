#pragma once
// Desktop services the menu takes over while it runs: the taskbar, the meaning of the mouse
// buttons, the Ctrl+Alt+Z key combination, and the single-instance lock.

#include <cstdint>
#include <string>

namespace vonkel::platform {

// Opaque handle of the taskbar found at start-up; 0 when there is none.
using TaskbarHandle = std::uint64_t;

class Desktop {
 public:
  virtual ~Desktop() = default;

  // Finds the taskbar (every panel of the desktop); 0 when none is found.
  virtual TaskbarHandle FindTaskbarWindow() = 0;
  // Hides or shows what FindTaskbarWindow found; nothing happens for handle 0.
  virtual void ShowTaskbarWindow(TaskbarHandle taskbar, bool visible) = 0;

  // Panels show themselves again after a display-mode change: hides them once more while
  // they are meant to be hidden.
  virtual void HideTaskbarAgain() {}

  // True makes the right button the primary one for every program; false restores it.
  virtual void SetMouseButtonsSwapped(bool swapped) = 0;

  // Takes Ctrl+Alt+Z away from every other program until released. A refusal is ignored.
  virtual void GrabHotKey() = 0;
  virtual void ReleaseHotKey() = 0;
};

class InstanceGuard {
 public:
  virtual ~InstanceGuard() = default;
  // Takes the lock named after the program's file name; false when another copy holds it.
  // The lock is held until the process ends.
  virtual bool AcquireLock(const std::string& program_file_name) = 0;
  // Brings the running copy's window (found by its title) forward: restored when minimised,
  // raised otherwise. Does nothing when no such window exists.
  virtual void BringForward(const std::string& window_title) = 0;
};

}  // namespace vonkel::platform
