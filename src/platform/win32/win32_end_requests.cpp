/*
 * Carries a console event from the system's handler thread to the program's close request. The
 * plain function registered with the system finds the object through g_installed, and
 * OnControlEvent runs the request. It may then hold the system's thread until Finished sets the
 * event.
 */
#include "platform/win32/win32_end_requests.h"

#include <atomic>

#include "platform/win32/windows_headers.h"

namespace vonkel::platform {
namespace {

std::atomic<Win32EndRequests*> g_installed{nullptr};

BOOL WINAPI ControlHandler(DWORD event) {
  Win32EndRequests* requests = g_installed.load();
  return requests != nullptr && requests->OnControlEvent(event) ? TRUE : FALSE;
}

}  // namespace

// The event is manual-reset: once set it stays set, so a wait that begins after Finished returns
// at once.
Win32EndRequests::Win32EndRequests() : finished_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
  g_installed.store(this);
  SetConsoleCtrlHandler(ControlHandler, TRUE);
}

Win32EndRequests::~Win32EndRequests() {
  SetConsoleCtrlHandler(ControlHandler, FALSE);
  g_installed.store(nullptr);
  // A handler still waiting may go on: the program has done what it could.
  if (finished_ != nullptr) {
    SetEvent(finished_);
    CloseHandle(finished_);
  }
}

void Win32EndRequests::SetHandler(std::function<void()> request_close) {
  std::lock_guard lock(mutex_);
  request_close_ = std::move(request_close);
}

void Win32EndRequests::Finished() {
  if (finished_ != nullptr) SetEvent(finished_);
}

bool Win32EndRequests::OnControlEvent(unsigned long event) {
  {
    // The request runs under the lock, so it must not call SetHandler, which would lock the same
    // mutex again. The wait below comes after the lock is released.
    std::lock_guard lock(mutex_);
    if (!request_close_) return false;
    request_close_();
  }
  const bool ends_process =
      event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
  if (ends_process && finished_ != nullptr) WaitForSingleObject(finished_, kEndWaitMs);
  return true;
}

}  // namespace vonkel::platform
