/*
 * Learns the server's time by provoking a property change on a hidden window and reading the
 * timestamp off the event that reports it.
 */
#include "platform/x11/x11_server_time.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <cerrno>

#include "platform/posix/loop_wake_up.h"
#include "platform/x11/x11_error_trap.h"

namespace vonkel::platform {

Window MakeClockWindow(Display* display) {
  X11ErrorTrap trap(display);
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  // Keeps the window manager from managing the window should it ever be mapped.
  attributes.override_redirect = True;
  return XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, InputOnly,
                       CopyFromParent, CWEventMask | CWOverrideRedirect, &attributes);
}

Time ServerTimeNow(Display* display, Window clock, int limit_ms) {
  if (clock == None) return CurrentTime;
  X11ErrorTrap trap(display);
  const Atom stamp = XInternAtom(display, "_VONKEL_TIME_STAMP", False);
  // Appending zero items leaves the property's contents alone but still produces a PropertyNotify.
  XChangeProperty(display, clock, stamp, XA_CARDINAL, 32, PropModeAppend, nullptr, 0);
  XFlush(display);

  struct Wanted {
    Window window;
    Atom atom;
  } wanted{clock, stamp};
  auto is_the_change = [](Display*, XEvent* event, XPointer target) -> Bool {
    const auto* w = reinterpret_cast<const Wanted*>(target);
    return event->type == PropertyNotify && event->xproperty.window == w->window &&
           event->xproperty.atom == w->atom;
  };
  Time now = CurrentTime;
  const WaitLimit limit(limit_ms);
  XEvent event;
  for (;;) {
    // Checked before each poll, because the event may already sit in Xlib's queue, where poll
    // cannot see it. Only the matching event is removed.
    if (XCheckIfEvent(display, &event, is_the_change, reinterpret_cast<XPointer>(&wanted))) {
      now = event.xproperty.time;
      break;
    }
    if (limit.over()) break;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    // An interrupted poll goes round again with only the time that is left.
    if (poll(&connection, 1, limit.left_ms()) < 0 && errno != EINTR) break;
  }
  return now;
}

}  // namespace vonkel::platform
