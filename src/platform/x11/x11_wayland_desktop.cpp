#include "platform/x11/x11_wayland_desktop.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <cstring>

#include "platform/x11/x11_error_trap.h"

namespace vonkel::platform {
namespace {

bool HasXwaylandOutput(Display* display) {
  int event_base = 0, error_base = 0;
  if (!XRRQueryExtension(display, &event_base, &error_base)) return false;
  X11ErrorTrap trap(display);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (resources == nullptr) return false;
  bool found = false;
  for (int i = 0; i < resources->noutput && !found; ++i) {
    XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
    if (output == nullptr) continue;
    found = output->name != nullptr && std::strncmp(output->name, "XWAYLAND", 8) == 0;
    XRRFreeOutputInfo(output);
  }
  XRRFreeScreenResources(resources);
  return found;
}

}  // namespace

bool IsWaylandDesktop(Display* display) {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland != nullptr && wayland[0] != '\0') return true;
  return display != nullptr && HasXwaylandOutput(display);
}

std::string WaylandDesktopLimits() {
  return "vonkel: on a Wayland desktop the menu cannot hide the desktop's own panels (a "
         "full-screen menu covers them), and the left-handed button swap and the hold on "
         "Ctrl+Alt+Z reach X programs only, not native Wayland ones";
}

}  // namespace vonkel::platform
