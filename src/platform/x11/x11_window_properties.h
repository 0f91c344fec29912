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

// The process that made the window, as the client says in _NET_WM_PID; 0 when it does not.
long WindowProcess(Display* display, Window window);

// The client the window manager says has the focus (_NET_ACTIVE_WINDOW on the root); empty
// when it does not say.
std::optional<Window> ActiveWindow(Display* display);

// The managed clients in stacking order, bottom first (_NET_CLIENT_LIST_STACKING).
std::vector<Window> StackedClients(Display* display);

// For window managers that keep no client lists (weston's): the windows, top-level or one
// level below (inside a frame), whose WM_STATE is normal or iconic, bottom of the stack first.
std::vector<Window> ClientsWithWmState(Display* display);

// A window another client's program hid is marked with the hiding process, so that whoever
// puts the desktop back (that process, or a watcher when it was killed) finds it again even
// after the window manager has let go of it.
void MarkHiddenBy(Display* display, Window window, long process);
void ClearHiddenMark(Display* display, Window window);
// The windows, top-level or one level below, marked as hidden by `process`.
std::vector<Window> WindowsHiddenBy(Display* display, long process);

}  // namespace vonkel::platform
