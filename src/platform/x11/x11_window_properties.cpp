#include "platform/x11/x11_window_properties.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace vonkel::platform {
namespace {

// Longest property read, in 32-bit units; far above any client list or title in practice.
constexpr long kMaxPropertyLength = 1 << 16;

// The items of a property of the given type and format; empty when it is missing or differs.
template <typename Item>
std::vector<Item> ReadProperty(Display* display, Window window, Atom property, Atom type,
                               int format) {
  Atom actual_type = None;
  int actual_format = 0;
  unsigned long item_count = 0;
  unsigned long bytes_after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so at most 65536 * 4 = 262144 bytes are fetched, and False
  // leaves the property in place on the window.
  int status = XGetWindowProperty(display, window, property, 0, kMaxPropertyLength, False, type,
                                  &actual_type, &actual_format, &item_count, &bytes_after, &data);
  std::vector<Item> items;
  // The request also succeeds when the property has another type, and then reports the type it
  // found, so the status alone is not enough.
  if (status == Success && data != nullptr && actual_type == type && actual_format == format) {
    const Item* first = reinterpret_cast<const Item*>(data);
    items.assign(first, first + item_count);
  }
  // Xlib may hand over a buffer even when nothing matched, so it is freed outside the check.
  if (data != nullptr) XFree(data);
  return items;
}

constexpr const char* kHiddenByProperty = "_VONKEL_HIDDEN_BY";

std::vector<Window> ChildrenOf(Display* display, Window window) {
  Window root_return = None, parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> list;
  if (XQueryTree(display, window, &root_return, &parent, &children, &count) != 0 &&
      children != nullptr) {
    list.assign(children, children + count);
  }
  if (children != nullptr) XFree(children);
  return list;
}

// Gives 0 both for a missing property and for a stored 0; callers cannot tell the two apart.
long FirstCardinal(Display* display, Window window, const char* property) {
  std::vector<unsigned long> values = ReadProperty<unsigned long>(
      display, window, XInternAtom(display, property, False), XA_CARDINAL, 32);
  return values.empty() ? 0 : static_cast<long>(values.front());
}

}  // namespace

long WindowProcess(Display* display, Window window) {
  return FirstCardinal(display, window, "_NET_WM_PID");
}

std::optional<Window> ActiveWindow(Display* display) {
  std::vector<unsigned long> ids =
      ReadProperty<unsigned long>(display, DefaultRootWindow(display),
                                  XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32);
  if (ids.empty()) return std::nullopt;
  return static_cast<Window>(ids.front());
}

std::vector<Window> StackedClients(Display* display) {
  std::vector<unsigned long> ids = ReadProperty<unsigned long>(
      display, DefaultRootWindow(display), XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False),
      XA_WINDOW, 32);
  return std::vector<Window>(ids.begin(), ids.end());
}

void MarkHiddenBy(Display* display, Window window, long process) {
  // Format 32 makes Xlib read a C long, so the address of `process` fits as it is. Replacing keeps
  // one owner per window: a second mark overwrites the first.
  XChangeProperty(display, window, XInternAtom(display, kHiddenByProperty, False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&process), 1);
}

void ClearHiddenMark(Display* display, Window window) {
  XDeleteProperty(display, window, XInternAtom(display, kHiddenByProperty, False));
}

// `process` must not be 0, because an unmarked window also reads as 0 and would match.
std::vector<Window> WindowsHiddenBy(Display* display, long process) {
  std::vector<Window> marked;
  for (Window top : ChildrenOf(display, DefaultRootWindow(display))) {
    // A window manager may still hold the client inside a frame of its own.
    std::vector<Window> candidates = ChildrenOf(display, top);
    // The top-level window may bear the mark itself when no frame surrounds it.
    candidates.insert(candidates.begin(), top);
    for (Window window : candidates) {
      if (FirstCardinal(display, window, kHiddenByProperty) == process) marked.push_back(window);
    }
  }
  return marked;
}

std::vector<Window> ClientsWithWmState(Display* display) {
  const Atom wm_state = XInternAtom(display, "WM_STATE", False);
  std::vector<Window> clients;
  for (Window top : ChildrenOf(display, DefaultRootWindow(display))) {
    std::vector<Window> candidates = ChildrenOf(display, top);
    candidates.insert(candidates.begin(), top);
    for (Window window : candidates) {
      const std::vector<unsigned long> state =
          ReadProperty<unsigned long>(display, window, wm_state, wm_state, 32);
      if (!state.empty() && state.front() != WithdrawnState) clients.push_back(window);
    }
  }
  return clients;
}

std::vector<Window> ManagedClients(Display* display) {
  // Format-32 properties arrive as an array of C long, whatever the platform's long size.
  std::vector<unsigned long> ids =
      ReadProperty<unsigned long>(display, DefaultRootWindow(display),
                                  XInternAtom(display, "_NET_CLIENT_LIST", False), XA_WINDOW, 32);
  return std::vector<Window>(ids.begin(), ids.end());
}

bool HasWindowType(Display* display, Window window, const char* type_name) {
  Atom wanted = XInternAtom(display, type_name, False);
  std::vector<unsigned long> types = ReadProperty<unsigned long>(
      display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32);
  return std::find(types.begin(), types.end(), wanted) != types.end();
}

std::optional<std::string> WindowTitle(Display* display, Window window) {
  std::vector<char> utf8 =
      ReadProperty<char>(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                         XInternAtom(display, "UTF8_STRING", False), 8);
  // An empty _NET_WM_NAME counts as unset and falls through to WM_NAME.
  if (!utf8.empty()) return std::string(utf8.begin(), utf8.end());
  char* name = nullptr;
  if (XFetchName(display, window, &name) == 0 || name == nullptr) return std::nullopt;
  std::string title(name);
  XFree(name);
  return title;
}

}  // namespace vonkel::platform
