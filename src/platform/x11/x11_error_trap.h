#pragma once
// Xlib's default error handler ends the process. Requests that may fail for reasons outside
// this program (a window that vanished, a key another client holds) run inside a trap instead.

#include <X11/Xlib.h>

namespace vonkel::platform {

// While it lives, X errors caused by requests on `display` are counted instead of reported;
// errors on other connections go on to the handler that was installed before. Traps nest and
// belong to the thread that makes them (the thread that uses the connection); several threads
// may hold traps at once.
class X11ErrorTrap {
 public:
  explicit X11ErrorTrap(Display* display);
  ~X11ErrorTrap();
  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

  // Waits until the server has answered every request sent so far; true when any failed.
  bool Failed();
  // The error code of the first failed request (BadAccess, BadWindow ...); 0 when none failed.
  int first_error_code() const { return first_error_code_; }

 private:
  static int HandleError(Display* display, XErrorEvent* error);

  Display* display_;
  X11ErrorTrap* outer_;
  int error_count_ = 0;
  int first_error_code_ = 0;
};

}  // namespace vonkel::platform
