#pragma once
// An X server that is a Wayland compositor's Xwayland: its panels, pointer buttons and keys
// belong to the compositor, which X requests cannot change.

#include <string>

struct _XDisplay;

namespace vonkel::platform {

// True when the server is Xwayland (its outputs are named XWAYLAND...) or the environment
// names a Wayland display.
bool IsWaylandDesktop(_XDisplay* display);

// What the menu cannot do on such a desktop, said in one line.
std::string WaylandDesktopLimits();

}  // namespace vonkel::platform
