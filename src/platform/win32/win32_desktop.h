#pragma once
// The desktop take-over on Windows: the taskbar window hidden, the mouse buttons' meaning set
// for every program, and Ctrl+Alt+Z held as a system-wide hot key of the calling thread.

#include <functional>

#include "platform/desktop.h"

namespace vonkel::platform {

class Win32Desktop : public Desktop {
 public:
  Win32Desktop() = default;
  // Gives the hot key back if it is still held.
  ~Win32Desktop() override;
  Win32Desktop(const Win32Desktop&) = delete;
  Win32Desktop& operator=(const Win32Desktop&) = delete;

  // The taskbar is the shell's window of class "Shell_TrayWnd"; without one nothing is hidden.
  // The shell shows it again after a display-mode change: Win32Display hides it once more.
  void HidePanels() override;
  void RestorePanels() override;

  // SystemParametersInfoA(SPI_SETMOUSEBUTTONSWAP): in force at once for every program, not
  // written to the user's profile and not announced, so the next logon brings back the
  // user's own setting.
  void SwapMouseButtons() override;
  void RestoreMouseButtons() override;

  // RegisterHotKey for the calling thread; its WM_HOTKEY messages reach the thread's queue,
  // where the message loop drops them. Must be released on the same thread.
  void GrabHotKey() override;
  void ReleaseHotKey() override;
  // True while the registration lasts (false when another program holds the combination).
  bool hot_key_held() const { return hot_key_held_; }

 private:
  // The taskbar window HidePanels hid; null while none is hidden.
  void* hidden_taskbar_ = nullptr;
  bool hot_key_held_ = false;
};

// Runs `change` (a display-mode change, say); a taskbar that was hidden before and is shown
// afterwards is hidden again.
void KeepTaskbarHiddenAcross(const std::function<void()>& change);

// The hot key's identifier among the thread's hot keys.
inline constexpr int kHotKeyId = 0x5A;

}  // namespace vonkel::platform
