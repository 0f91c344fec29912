#pragma once
// One running copy per X display: a lock file held with flock, and the running copy's window
// brought forward through the window manager.

#include <string>

#include "platform/desktop.h"

namespace vonkel::platform {

// Where the lock for `program_file_name` on `display` lives: <runtime_dir>/<name>-<display>.lock,
// without the display's screen number, both names reduced to characters safe in a file name.
// `runtime_dir` is the value of XDG_RUNTIME_DIR (may be null); unset, empty or relative means /tmp.
std::string InstanceLockPath(const std::string& program_file_name, const std::string& display,
                             const char* runtime_dir);

class X11InstanceGuard : public InstanceGuard {
 public:
  // `display_name` empty means $DISPLAY; `lock_folder` empty means $XDG_RUNTIME_DIR or /tmp.
  explicit X11InstanceGuard(std::string display_name = "", std::string lock_folder = "");
  // The lock outlives this object on purpose: it is given up only when the process ends.
  ~X11InstanceGuard() override = default;

  // False only when another process holds the lock; when the lock file cannot be made at all
  // the program is let run.
  bool AcquireLock(const std::string& program_file_name) override;
  // Asks the window manager to activate the client titled `window_title` (which also restores
  // it when iconified), and maps and raises it for servers without one.
  void BringForward(const std::string& window_title) override;

 private:
  std::string display_name_;
  std::string lock_folder_;
  int lock_fd_ = -1;
};

}  // namespace vonkel::platform
