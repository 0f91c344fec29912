#include "platform/win32/win32_instance_guard.h"

#include "platform/win32/win32_video.h"
#include "platform/win32/windows_headers.h"

namespace vonkel::platform {

bool Win32InstanceGuard::AcquireLock(const std::string& program_file_name) {
  if (mutex_ != nullptr) return true;
  HANDLE mutex = CreateMutexA(nullptr, FALSE, program_file_name.c_str());
  if (mutex == nullptr) return true;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    // This copy ends at once; its handle must not keep the running copy's lock alive.
    CloseHandle(mutex);
    return false;
  }
  mutex_ = mutex;
  return true;
}

void Win32InstanceGuard::BringForward(const std::string& window_title) {
  HWND window = FindWindowA(kWin32WindowClassName, window_title.c_str());
  if (window == nullptr) return;
  if (IsIconic(window)) {
    ShowWindow(window, SW_RESTORE);
  } else {
    BringWindowToTop(window);
  }
  // Started by the user, this copy may hand the foreground on; the running copy could not take it.
  SetForegroundWindow(window);
}

}  // namespace vonkel::platform
