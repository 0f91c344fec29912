/*
 * Unmaps dock windows from a dedicated thread that waits on two descriptors, the X connection and
 * an eventfd. Start opens both, hides the docks already listed and then launches Watch, which
 * hides again after a change of _NET_CLIENT_LIST on the root window. The destructor writes to the
 * eventfd to end that loop. Start uses the connection before the thread exists and the destructor
 * closes it after the join, so the connection needs no lock.
 */
#include "platform/x11/x11_panel_watcher.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/x11/x11_error_trap.h"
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
  int wake_fd = eventfd(0, EFD_CLOEXEC);
  if (wake_fd < 0) {
    XCloseDisplay(display);
    return nullptr;
  }
  std::unique_ptr<X11PanelWatcher> watcher(new X11PanelWatcher(display, wake_fd));
  // The client list changes whenever the window manager takes on or lets go of a window.
  XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
  {
    // Property changes on the root are selected before this pass, so a list change during it is
    // queued for Watch to read first.
    X11ErrorTrap trap(display);
    HideListedDocks(display);
  }
  watcher->watcher_ = std::thread(&X11PanelWatcher::Watch, watcher.get());
  return watcher;
}

X11PanelWatcher::X11PanelWatcher(_XDisplay* display, int wake_fd)
    : display_(display), wake_fd_(wake_fd) {}

X11PanelWatcher::~X11PanelWatcher() {
  // A nonzero count makes the eventfd readable, which ends the poll in Watch. Both descriptors are
  // closed only after the join, because the thread polls them.
  std::uint64_t one = 1;
  [[maybe_unused]] ssize_t written = write(wake_fd_, &one, sizeof one);
  if (watcher_.joinable()) watcher_.join();
  close(wake_fd_);
  XCloseDisplay(display_);
}

void X11PanelWatcher::Watch() {
  const Atom client_list = XInternAtom(display_, "_NET_CLIENT_LIST", False);
  pollfd watched[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  for (;;) {
    // Several queued list changes lead to a single pass over the clients.
    bool listed_anew = false;
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      listed_anew |= event.type == PropertyNotify && event.xproperty.atom == client_list;
    }
    if (listed_anew) {
      X11ErrorTrap trap(display_);
      HideListedDocks(display_);
    }
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (watched[1].revents != 0) return;
    if ((watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;
  }
}

}  // namespace vonkel::platform
