#pragma once
// A Wayland compositor with Xwayland for live tests: mutter (headless), weston (its X11 backend
// nested in a private Xvfb, since its headless backend has no seat for synthetic input) or
// kwin (virtual framebuffer), each with a runtime folder and socket of its own. X clients run
// on its Xwayland display. Everything it started is stopped when it goes away.

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "live/support/x_session.h"

namespace vonkel::live {

enum class Compositor { kMutter, kWeston, kKwin };

const char* CompositorName(Compositor compositor);

struct WindowGeometry {
  int left = 0, top = 0, width = 0, height = 0;
  bool viewable = false;
};

class WaylandDesktop {
 public:
  // The programs the compositor and the tests' X tools need that are not installed.
  static std::string MissingPrograms(Compositor compositor);

  WaylandDesktop(Compositor compositor, int width, int height);
  ~WaylandDesktop();
  WaylandDesktop(const WaylandDesktop&) = delete;
  WaylandDesktop& operator=(const WaylandDesktop&) = delete;

  // Empty when the compositor and its Xwayland came up; otherwise what went wrong.
  const std::string& error() const { return error_; }
  bool running() const { return error_.empty(); }
  const std::string& folder() const { return host_->folder(); }
  const std::string& x_display() const { return x_display_; }

  // Runs an X client of the Xwayland display to its end; its standard output is captured.
  CommandResult Run(const std::vector<std::string>& argv,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Starts one that keeps running; stopped with the desktop at the latest.
  pid_t Start(const std::vector<std::string>& argv);
  void Stop(pid_t pid) { host_->Stop(pid); }

  // The window titled exactly `title` that the window manager has taken on (it has WM_STATE).
  std::optional<unsigned long> WindowTitled(const std::string& title);
  WindowGeometry Geometry(unsigned long window);
  WindowGeometry Screen();
  std::string Property(unsigned long window, const std::string& property);
  // The window the window manager reports as active; 0 when none.
  unsigned long ActiveWindow();
  // The button codes of `xmodmap -pp`, physical button 1 first.
  std::vector<int> PointerMapping();
  // Saves the window's picture as a PNG in `path` (for a person to look at).
  bool SavePicture(unsigned long window, const std::string& path);
  // True when the compositor's screen can be read as shown, every window in it: weston's
  // window on the host X server. Xwayland without a root window of its own refuses to read
  // its root (BadMatch), and reads a window's own picture whatever lies over it.
  bool ScreenReadable() const { return compositor_ == Compositor::kWeston; }
  // The screen's pixels as 8-bit red, green, blue, row by row, written to `raw`; where the
  // screen cannot be read, the picture of `covering`, a window over the whole screen. Also
  // saved as a PNG in `keep` unless it is empty. False when nothing could be read.
  bool ReadScreen(unsigned long covering, const std::string& raw, const std::string& keep);
  // The windows from bottom to top, as the window manager stacks them (may be empty).
  std::vector<unsigned long> Stacking();

 private:
  std::vector<std::string> WithDisplay(const std::vector<std::string>& argv) const;
  bool StartCompositor(Compositor compositor, int width, int height);

  Compositor compositor_;
  std::unique_ptr<XSession> host_;
  std::string error_;
  std::string x_display_;
  std::string x_authority_;
  std::string wayland_display_;
  std::string runtime_folder_;
  std::string reporter_pid_file_;
  std::string bus_address_;
};

}  // namespace vonkel::live
