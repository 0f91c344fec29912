#pragma once
// One running copy per X display: a lock file held with flock, and the running copy's window
// brought forward through the window manager.

#include <string>

#include "platform/desktop.h"

namespace vonkel::platform {

// The folder of the lock: `runtime_dir` (the value of XDG_RUNTIME_DIR, may be null) when it is
// an absolute path, else /tmp/vonkel-<user>, a folder of the user's own.
std::string InstanceLockFolder(const char* runtime_dir, unsigned user);

// The lock for `program_file_name` on `display` in `folder`: <folder>/<name>-<display>.lock,
// without the display's screen number, both names reduced to characters safe in a file name.
std::string InstanceLockPath(const std::string& program_file_name, const std::string& display,
                             const std::string& folder);

class X11InstanceGuard : public InstanceGuard {
 public:
  // `display_name` empty means $DISPLAY; `lock_folder` empty means InstanceLockFolder's.
  explicit X11InstanceGuard(std::string display_name = "", std::string lock_folder = "");
  // The lock outlives this object on purpose: it is given up only when the process ends.
  ~X11InstanceGuard() override = default;

  // False only when another process holds the lock; when the lock file cannot be made at all,
  // or its folder is not the user's own, the program is let run.
  bool AcquireLock(const std::string& program_file_name) override;
  // Asks the window manager to activate the client titled `window_title` (which also restores
  // it when iconified), and maps and raises it for servers without one; the other windows of
  // its process come forward with it, the topmost (a modal window) staying on top.
  void BringForward(const std::string& window_title) override;

 private:
  std::string display_name_;
  std::string lock_folder_;
  int lock_fd_ = -1;
};

}  // namespace vonkel::platform
