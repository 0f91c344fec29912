/*
 * Changes desktop-wide settings through Win32 calls, each paired with one that reverses it. The
 * stored taskbar handle and hot-key flag make restoring or releasing a no-op unless hiding or
 * grabbing succeeded before. Destruction releases the hot key only; the taskbar needs its own
 * restoring call.
 */
#include "platform/win32/win32_desktop.h"

#include "platform/win32/windows_headers.h"

namespace vonkel::platform {
namespace {

HWND FindTaskbar() {
  return FindWindowA("Shell_TrayWnd", nullptr);
}

}  // namespace

Win32Desktop::~Win32Desktop() {
  ReleaseHotKey();
}

void Win32Desktop::HidePanels() {
  HWND taskbar = FindTaskbar();
  if (taskbar == nullptr) return;
  ShowWindow(taskbar, SW_HIDE);
  hidden_taskbar_ = taskbar;
}

void Win32Desktop::RestorePanels() {
  if (hidden_taskbar_ == nullptr) return;
  ShowWindow(static_cast<HWND>(hidden_taskbar_), SW_SHOW);
  hidden_taskbar_ = nullptr;
}

void KeepTaskbarHiddenAcross(const std::function<void()>& change) {
  HWND taskbar = FindTaskbar();
  // Must be read before `change` runs, which may itself show the taskbar.
  const bool hidden = taskbar != nullptr && !IsWindowVisible(taskbar);
  change();
  if (hidden && IsWindowVisible(taskbar)) ShowWindow(taskbar, SW_HIDE);
}

void Win32Desktop::SwapMouseButtons() {
  SystemParametersInfoA(SPI_SETMOUSEBUTTONSWAP, 1, nullptr, 0);
}

void Win32Desktop::RestoreMouseButtons() {
  SystemParametersInfoA(SPI_SETMOUSEBUTTONSWAP, 0, nullptr, 0);
}

void Win32Desktop::GrabHotKey() {
  if (hot_key_held_) return;
  // A refused registration leaves the flag false, so a later call tries again.
  hot_key_held_ = RegisterHotKey(nullptr, kHotKeyId, MOD_CONTROL | MOD_ALT, 'Z') != 0;
}

void Win32Desktop::ReleaseHotKey() {
  if (!hot_key_held_) return;
  UnregisterHotKey(nullptr, kHotKeyId);
  hot_key_held_ = false;
}

}  // namespace vonkel::platform
