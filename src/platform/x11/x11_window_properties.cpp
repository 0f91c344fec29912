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
  int status = XGetWindowProperty(display, window, property, 0, kMaxPropertyLength, False, type,
                                  &actual_type, &actual_format, &item_count, &bytes_after, &data);
  std::vector<Item> items;
  if (status == Success && data != nullptr && actual_type == type && actual_format == format) {
    const Item* first = reinterpret_cast<const Item*>(data);
    items.assign(first, first + item_count);
  }
  if (data != nullptr) XFree(data);
  return items;
}

}  // namespace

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
  if (!utf8.empty()) return std::string(utf8.begin(), utf8.end());
  char* name = nullptr;
  if (XFetchName(display, window, &name) == 0 || name == nullptr) return std::nullopt;
  std::string title(name);
  XFree(name);
  return title;
}

}  // namespace vonkel::platform
