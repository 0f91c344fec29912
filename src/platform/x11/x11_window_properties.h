#pragma once
// Reading the window manager's view of the desktop: the managed clients and their EWMH
// properties. Windows may vanish at any time: call these inside an X11ErrorTrap.

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace vonkel::platform {

// The clients the window manager lists in _NET_CLIENT_LIST on the default screen's root;
// empty without a window manager.
std::vector<Window> ManagedClients(Display* display);

// True when the window's _NET_WM_WINDOW_TYPE list holds the atom named `type_name`.
bool HasWindowType(Display* display, Window window, const char* type_name);

// The window's title: _NET_WM_NAME (UTF-8), or WM_NAME when the client sets only that.
std::optional<std::string> WindowTitle(Display* display, Window window);

}  // namespace vonkel::platform
