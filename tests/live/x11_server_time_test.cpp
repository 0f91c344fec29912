// The server's present time, read through a property change: later than any event seen
// before, and without taking the events that wait for the program's own reader.

#include <gtest/gtest.h>

#include "live/support/live_session_test.h"
// Last: Xlib's macros would rename names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/x11/x11_server_time.h"

namespace vonkel::platform {
namespace {

class ServerTimeTest : public live::LiveSessionTest {
 protected:
  void SetUp() override { StartSession({}, {"Xvfb"}); }
};

TEST_F(ServerTimeTest, PresentTimeIsLaterThanEarlierEventsWhichStayQueued) {
  Display* display = XOpenDisplay(session().display().c_str());
  ASSERT_NE(display, nullptr);
  const Window clock = MakeClockWindow(display);
  ASSERT_NE(clock, 0u);

  // An event for the program's reader, stamped by the server: a property change on a window
  // of its own.
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  const Window ours = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0,
                                    InputOnly, CopyFromParent, CWEventMask, &attributes);
  const Atom mark = XInternAtom(display, "VONKEL_TEST_MARK", 0);
  XChangeProperty(display, ours, mark, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>("x"), 1);
  XSync(display, 0);
  ASSERT_EQ(XPending(display), 1);

  const Time first = ServerTimeNow(display, clock);
  const Time second = ServerTimeNow(display, clock);
  ASSERT_NE(first, 0u);
  EXPECT_GE(second, first);

  // The reader still finds its event, and it came before the present time.
  ASSERT_EQ(XPending(display), 1) << "only the waiting event is left, the clock's are taken";
  XEvent event;
  XNextEvent(display, &event);
  ASSERT_EQ(event.type, PropertyNotify);
  EXPECT_EQ(event.xproperty.window, ours);
  EXPECT_LE(event.xproperty.time, first);

  XDestroyWindow(display, ours);
  XDestroyWindow(display, clock);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace vonkel::platform
