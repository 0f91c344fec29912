#include "platform/x11/x11_panel_watcher.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include "platform/x11/x11_error_trap.h"
#include "platform/x11/x11_event_reader.h"
#include "platform/x11/x11_window_properties.h"

namespace vonkel::platform {

void HideListedDocks(Display* display) {
  for (Window client : ManagedClients(display)) {
    if (!HasWindowType(display, client, "_NET_WM_WINDOW_TYPE_DOCK")) continue;
    MarkHiddenBy(display, client, getpid());
    XUnmapWindow(display, client);
  }
  XFlush(display);
}

std::unique_ptr<X11PanelWatcher> X11PanelWatcher::Start(const std::string& display_name) {
  Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
  if (display == nullptr) return nullptr;
  std::unique_ptr<X11PanelWatcher> watcher(new X11PanelWatcher(display));
  // The client list changes whenever the window manager takes on or lets go of a window.
  XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
  // After a display-mode change panels map themselves again at the new size: they are looked
  // for at once then, as well as when the window manager lists them.
  int randr_event_base = 0, randr_error_base = 0;
  const bool randr = XRRQueryExtension(display, &randr_event_base, &randr_error_base) != 0;
  if (randr) XRRSelectInput(display, DefaultRootWindow(display), RRScreenChangeNotifyMask);
  const int screen_changed = randr ? randr_event_base + RRScreenChangeNotify : -1;
  {
    X11ErrorTrap trap(display);
    HideListedDocks(display);
  }
  X11PanelWatcher* self = watcher.get();
  const Atom client_list = XInternAtom(display, "_NET_CLIENT_LIST", False);
  watcher->reader_ = std::make_unique<X11EventReader>(
      display,
      [self, client_list, screen_changed](const XEvent& event) {
        self->look_for_panels_ |=
            (event.type == PropertyNotify && event.xproperty.atom == client_list) ||
            event.type == screen_changed;
      },
      [self] {
        if (!self->look_for_panels_) return;
        self->look_for_panels_ = false;
        X11ErrorTrap trap(self->display_);
        HideListedDocks(self->display_);
      });
  if (!watcher->reader_->Start()) return nullptr;
  return watcher;
}

X11PanelWatcher::X11PanelWatcher(_XDisplay* display) : display_(display) {}

X11PanelWatcher::~X11PanelWatcher() {
  reader_.reset();
  XCloseDisplay(display_);
}

}  // namespace vonkel::platform
