#pragma once
// Desktop services the menu takes over while it runs: the desktop's panels (the taskbar), the
// meaning of the mouse buttons, the Ctrl+Alt+Z key combination, and the single-instance lock.

#include <string>

namespace vonkel::platform {

class Desktop {
 public:
  virtual ~Desktop() = default;

  // Hides every panel of the desktop (the taskbar) until RestorePanels. A panel that shows
  // itself again meanwhile, after a display-mode change say, is hidden again by the backend.
  // Nothing happens on a desktop without panels.
  virtual void HidePanels() = 0;
  // Shows again what HidePanels hid; nothing happens when it hid nothing.
  virtual void RestorePanels() = 0;

  // Makes the right button the primary one for every program.
  virtual void SwapMouseButtons() = 0;
  // Gives the buttons their normal meaning again for every program: the left one primary.
  virtual void RestoreMouseButtons() = 0;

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
