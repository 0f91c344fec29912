#include "platform/x11/x11_panel_watcher.h"

#include <X11/Xlib.h>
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
  {
    X11ErrorTrap trap(display);
    HideListedDocks(display);
  }
  X11PanelWatcher* self = watcher.get();
  const Atom client_list = XInternAtom(display, "_NET_CLIENT_LIST", False);
  watcher->reader_ = std::make_unique<X11EventReader>(
      display,
      [self, client_list](const XEvent& event) {
        self->listed_anew_ |= event.type == PropertyNotify && event.xproperty.atom == client_list;
      },
      [self] {
        if (!self->listed_anew_) return;
        self->listed_anew_ = false;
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
