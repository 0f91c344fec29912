// No X error may end the program; only a lost connection does, with a message.

#include "platform/x11/x11_error_policy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "live/support/x_session.h"

// Last: Xlib's macros (None, Bool, Status ...) would spoil names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include "platform/x11/x11_error_trap.h"

namespace vonkel::platform {
namespace {

// Tries the error policy against real processes and connections. The two tests about the program
// ending or living on work inside EXPECT_EXIT, whose child can die without taking the test run
// with it and reports through its exit code. The trap test works in the test process itself.
// Errors from X requests come back asynchronously, so the recorded count is checked only after an
// XSync has made the round trip.
TEST(X11ErrorPolicyDeathTest, LostServerEndsTheProgramWithAMessageAfterTheLastRescue) {
  EXPECT_EXIT(
      {
        InstallX11ErrorPolicy(
            [] { [[maybe_unused]] auto n = write(STDERR_FILENO, "rescued\n", 8); });
        EndForLostServer();
      },
      ::testing::ExitedWithCode(kLostServerExitCode),
      "connection to the X server was lost\n(.|\n)*rescued");
}

class X11ErrorPolicyLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string missing = live::XSession::MissingPrograms({"Xvfb"}); !missing.empty()) {
      GTEST_SKIP() << "not installed: " << missing;
    }
    session_ = std::make_unique<live::XSession>();
    ASSERT_TRUE(session_->running()) << session_->error();
  }
  std::unique_ptr<live::XSession> session_;
};

// The child exits with 0 only when one error was recorded and its code, request and window all
// match. Exit code 2 means that no display opened and 3 that the record differed, so a failure
// tells which step broke.
TEST_F(X11ErrorPolicyLiveTest, EventSentToADestroyedWindowLeavesTheProcessRunning) {
  // What SDL's wake-up did to a closed message box: Xlib's own handler would exit here.
  EXPECT_EXIT(
      {
        InstallX11ErrorPolicy();
        Display* display = XOpenDisplay(session_->display().c_str());
        if (display == nullptr) _exit(2);
        Window box =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        XDestroyWindow(display, box);
        XEvent wake{};
        wake.xclient.type = ClientMessage;
        wake.xclient.window = box;
        wake.xclient.format = 32;
        XSendEvent(display, box, False, NoEventMask, &wake);
        XSync(display, False);
        const RecordedX11Error latest = LatestX11Error();
        const bool recorded = RecordedX11ErrorCount() == 1 && latest.error_code == BadWindow &&
                              latest.request_code == X_SendEvent && latest.resource == box;
        XCloseDisplay(display);
        _exit(recorded ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(X11ErrorPolicyLiveTest, TrapsStillCountTheirOwnErrorsAndHandTheRestOn) {
  InstallX11ErrorPolicy();
  Display* trapped = XOpenDisplay(session_->display().c_str());
  Display* other = XOpenDisplay(session_->display().c_str());
  ASSERT_NE(trapped, nullptr);
  ASSERT_NE(other, nullptr);
  // Counts are compared with this reading. Starting from 0, the trapped error leaves it at 0, the
  // other connection's error makes it 1 and the one after the trap's scope makes it 2.
  const int before = RecordedX11ErrorCount();
  {
    X11ErrorTrap trap(trapped);
    XMapWindow(trapped, 0x7fffff);  // no such window
    EXPECT_TRUE(trap.Failed());
    EXPECT_EQ(trap.first_error_code(), BadWindow);
    XMapWindow(other, 0x7ffffe);
    // XMapWindow only queues its request; this brings the error back while the trap is still in
    // force.
    XSync(other, False);
  }
  EXPECT_EQ(RecordedX11ErrorCount(), before + 1) << "the other connection's error went on";
  XUnmapWindow(trapped, 0x7ffffd);
  XSync(trapped, False);
  EXPECT_EQ(RecordedX11ErrorCount(), before + 2) << "outside the trap the policy answers";
  XCloseDisplay(other);
  XCloseDisplay(trapped);
}

}  // namespace
}  // namespace vonkel::platform
