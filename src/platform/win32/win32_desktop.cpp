/*
 * Passes desktop changes straight to Win32 and remembers two things between calls: the taskbar
 * window hidden last and whether the hot key is registered. HideTaskbarAgain acts on the window
 * that ShowTaskbarWindow noted.
 */
#include "platform/win32/win32_desktop.h"

#include "platform/win32/windows_headers.h"

namespace vonkel::platform {
namespace {

HWND AsWindow(TaskbarHandle handle) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
}

}  // namespace

Win32Desktop::~Win32Desktop() {
  ReleaseHotKey();
}

TaskbarHandle Win32Desktop::FindTaskbarWindow() {
  HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
  return static_cast<TaskbarHandle>(reinterpret_cast<std::uintptr_t>(taskbar));
}

void Win32Desktop::ShowTaskbarWindow(TaskbarHandle taskbar, bool visible) {
  if (taskbar == 0) return;
  ShowWindow(AsWindow(taskbar), visible ? SW_SHOW : SW_HIDE);
  hidden_taskbar_ = visible ? 0 : taskbar;
}

// Once ShowTaskbarWindow has shown the taskbar, the noted handle is 0 and this does nothing.
void Win32Desktop::HideTaskbarAgain() {
  if (hidden_taskbar_ != 0 && IsWindowVisible(AsWindow(hidden_taskbar_))) {
    ShowWindow(AsWindow(hidden_taskbar_), SW_HIDE);
  }
}

void Win32Desktop::SetMouseButtonsSwapped(bool swapped) {
  SystemParametersInfoA(SPI_SETMOUSEBUTTONSWAP, swapped ? 1 : 0, nullptr, 0);
}

void Win32Desktop::GrabHotKey() {
  if (hot_key_held_) return;
  // A refused registration leaves the flag false, so a later call tries again and ReleaseHotKey
  // has nothing to undo.
  hot_key_held_ = RegisterHotKey(nullptr, kHotKeyId, MOD_CONTROL | MOD_ALT, 'Z') != 0;
}

void Win32Desktop::ReleaseHotKey() {
  if (!hot_key_held_) return;
  UnregisterHotKey(nullptr, kHotKeyId);
  hot_key_held_ = false;
}

}  // namespace vonkel::platform
