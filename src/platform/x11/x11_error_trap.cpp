#include "platform/x11/x11_error_trap.h"

#include <atomic>

namespace vonkel::platform {
namespace {

std::atomic<X11ErrorTrap*> innermost_trap{nullptr};
// The handler that was in force before the outermost trap; errors of other connections go there.
std::atomic<XErrorHandler> foreign_handler{nullptr};

}  // namespace

X11ErrorTrap::X11ErrorTrap(Display* display)
    : display_(display), outer_(innermost_trap.load()), previous_handler_(nullptr) {
  // Errors of requests sent before the trap belong to whoever sent them.
  XSync(display_, False);
  innermost_trap.store(this);
  previous_handler_ = XSetErrorHandler(&X11ErrorTrap::HandleError);
  if (outer_ == nullptr) foreign_handler.store(previous_handler_);
}

X11ErrorTrap::~X11ErrorTrap() {
  XSync(display_, False);
  XSetErrorHandler(previous_handler_);
  innermost_trap.store(outer_);
  if (outer_ == nullptr) foreign_handler.store(nullptr);
}

bool X11ErrorTrap::Failed() {
  XSync(display_, False);
  return error_count_ > 0;
}

int X11ErrorTrap::HandleError(Display* display, XErrorEvent* error) {
  for (X11ErrorTrap* trap = innermost_trap.load(); trap != nullptr; trap = trap->outer_) {
    if (trap->display_ == display) {
      if (trap->error_count_++ == 0) trap->first_error_code_ = error->error_code;
      return 0;
    }
  }
  XErrorHandler foreign = foreign_handler.load();
  return foreign != nullptr ? foreign(display, error) : 0;
}

}  // namespace vonkel::platform
