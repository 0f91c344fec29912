#include "platform/x11/x11_error_trap.h"

#include <mutex>

namespace vonkel::platform {
namespace {

// Xlib calls the handler on the thread that reads the failed request's answer, which is the
// thread that uses the connection: each thread keeps its own chain of traps.
thread_local X11ErrorTrap* innermost_trap = nullptr;

// The process-wide handler is ours while any thread holds a trap.
std::mutex handler_mutex;
int traps_alive = 0;
// The handler that was in force before; errors outside every trap go there.
XErrorHandler foreign_handler = nullptr;

}  // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display), outer_(innermost_trap) {
  // Errors of requests sent before the trap belong to whoever sent them.
  XSync(display_, False);
  {
    std::lock_guard lock(handler_mutex);
    if (traps_alive++ == 0) foreign_handler = XSetErrorHandler(&X11ErrorTrap::HandleError);
  }
  innermost_trap = this;
}

X11ErrorTrap::~X11ErrorTrap() {
  XSync(display_, False);
  innermost_trap = outer_;
  std::lock_guard lock(handler_mutex);
  if (--traps_alive == 0) XSetErrorHandler(foreign_handler);
}

bool X11ErrorTrap::Failed() {
  XSync(display_, False);
  return error_count_ > 0;
}

int X11ErrorTrap::HandleError(Display* display, XErrorEvent* error) {
  for (X11ErrorTrap* trap = innermost_trap; trap != nullptr; trap = trap->outer_) {
    if (trap->display_ == display) {
      if (trap->error_count_++ == 0) trap->first_error_code_ = error->error_code;
      return 0;
    }
  }
  XErrorHandler foreign;
  {
    std::lock_guard lock(handler_mutex);
    foreign = foreign_handler;
  }
  return foreign != nullptr ? foreign(display, error) : 0;
}

}  // namespace vonkel::platform
