#pragma once
// The X server's clock, read now. A window manager refuses to bring a window forward on a
// request stamped earlier than the user's latest input elsewhere (focus-stealing prevention),
// so a request made for a reason other than input to our own window (an activity ended, a
// second start) carries the present time.

#include <X11/Xlib.h>

namespace vonkel::platform {

// A window that is never mapped, whose property changes tell the time; None when it cannot be
// made. Made once per connection: a window manager watches every new window.
Window MakeClockWindow(Display* display);

// The server's time of a property change on `clock`, waited for at most `limit_ms`;
// CurrentTime when the server does not answer in time. Events that arrive meanwhile stay
// queued for the connection's reader.
Time ServerTimeNow(Display* display, Window clock, int limit_ms = 1000);

}  // namespace vonkel::platform
