// Which X servers count as a Wayland desktop's: an Xvfb does not (and the menu's notice stays
// away there); a session that names a Wayland display does, whatever the X server. Xwayland
// itself is met by the compositors' tests (wayland_desktop_test.cpp).

#include "platform/x11/x11_wayland_desktop.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "live/support/live_session_test.h"
// Last: its macros would rename names in the headers above.
#include <X11/Xlib.h>

namespace vonkel::platform {
namespace {

// Sets an environment variable (or removes it, for nullptr) for as long as it lives.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    if (old != nullptr) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (old_.has_value()) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

class WaylandDesktopDetectionTest : public live::LiveSessionTest {
 protected:
  void SetUp() override { StartSession({}, {"Xvfb"}); }
};

TEST_F(WaylandDesktopDetectionTest, OnlyAWaylandSessionMakesAnXvfbAWaylandDesktop) {
  Display* display = XOpenDisplay(session().display().c_str());
  ASSERT_NE(display, nullptr);
  {
    const ScopedEnvironment no_wayland("WAYLAND_DISPLAY", nullptr);
    EXPECT_FALSE(IsWaylandDesktop(display));
  }
  {
    const ScopedEnvironment empty_wayland("WAYLAND_DISPLAY", "");
    EXPECT_FALSE(IsWaylandDesktop(display));
  }
  {
    const ScopedEnvironment wayland("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_TRUE(IsWaylandDesktop(display));
  }
  XCloseDisplay(display);
}

}  // namespace
}  // namespace vonkel::platform
