#pragma once
// The X server's clock, read now. A window manager refuses to bring a window forward on a
// request stamped earlier than the user's latest input elsewhere (focus-stealing prevention),
// so a request made for a reason other than input to our own window (an activity ended, a
// second start) carries the present time.

#include <X11/Xlib.h>

namespace vonkel::platform {

// The server's time of a property change made on a private window of `display`'s, waited for
// at most `limit_ms`; CurrentTime when the server does not answer in time. Events that arrive
// meanwhile stay queued for the connection's reader.
Time ServerTimeNow(Display* display, int limit_ms = 1000);

}  // namespace vonkel::platform
