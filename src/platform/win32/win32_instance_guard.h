#pragma once
// One running copy per session: a named mutex, and the running copy's window brought forward.

#include <string>

#include "platform/desktop.h"

namespace vonkel::platform {

class Win32InstanceGuard : public InstanceGuard {
 public:
  Win32InstanceGuard() = default;
  // The mutex outlives this object on purpose: it is given up only when the process ends.
  ~Win32InstanceGuard() override = default;
  Win32InstanceGuard(const Win32InstanceGuard&) = delete;
  Win32InstanceGuard& operator=(const Win32InstanceGuard&) = delete;

  // CreateMutexA (not owned) named `program_file_name`; false when it already existed. When
  // no mutex can be made at all the program is let run.
  bool AcquireLock(const std::string& program_file_name) override;
  // Finds the top-level window of the menu's window class titled `window_title`: restores it
  // when minimised, else brings it to the top and to the foreground.
  void BringForward(const std::string& window_title) override;

 private:
  void* mutex_ = nullptr;
};

}  // namespace vonkel::platform
