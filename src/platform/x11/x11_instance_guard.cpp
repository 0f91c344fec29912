#include "platform/x11/x11_instance_guard.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/x11/x11_error_trap.h"
#include "platform/x11/x11_window_properties.h"

namespace vonkel::platform {
namespace {

// Keeps letters, digits, '.', '-' and '_'; anything else (':' of a display name, '/') becomes
// '_' so the text is one plain file-name part.
std::string FileNameSafe(const std::string& text) {
  std::string safe = text;
  for (char& c : safe) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '.' || c == '-' || c == '_';
    if (!plain) c = '_';
  }
  return safe;
}

// ":0" and ":0.0" name the same server: the screen number is left out of the lock's name.
std::string WithoutScreenNumber(const std::string& display) {
  std::size_t colon = display.rfind(':');
  std::size_t dot = display.rfind('.');
  if (colon == std::string::npos || dot == std::string::npos || dot < colon) return display;
  return display.substr(0, dot);
}

// The source indication of a request made on the user's behalf by a pager-like tool; window
// managers honour it where a plain application's request might be refused as focus stealing.
constexpr long kSourceIndicationPager = 2;

}  // namespace

std::string InstanceLockPath(const std::string& program_file_name, const std::string& display,
                             const char* runtime_dir) {
  std::string folder = (runtime_dir != nullptr && runtime_dir[0] == '/') ? runtime_dir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder + FileNameSafe(program_file_name) + "-" +
         FileNameSafe(WithoutScreenNumber(display)) + ".lock";
}

X11InstanceGuard::X11InstanceGuard(std::string display_name, std::string lock_folder)
    : display_name_(std::move(display_name)), lock_folder_(std::move(lock_folder)) {}

bool X11InstanceGuard::AcquireLock(const std::string& program_file_name) {
  if (lock_fd_ >= 0) return true;
  const char* display_env = std::getenv("DISPLAY");
  std::string display = !display_name_.empty()   ? display_name_
                        : display_env != nullptr ? display_env
                                                 : "";
  std::string path = InstanceLockPath(
      program_file_name, display,
      !lock_folder_.empty() ? lock_folder_.c_str() : std::getenv("XDG_RUNTIME_DIR"));
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    bool held_elsewhere = errno == EWOULDBLOCK;
    close(fd);
    return !held_elsewhere;
  }
  lock_fd_ = fd;
  return true;
}

void X11InstanceGuard::BringForward(const std::string& window_title) {
  Display* display = XOpenDisplay(display_name_.empty() ? nullptr : display_name_.c_str());
  if (display == nullptr) return;
  {
    X11ErrorTrap trap(display);
    Window target = None;
    for (Window client : ManagedClients(display)) {
      if (WindowTitle(display, client) == window_title) {
        target = client;
        break;
      }
    }
    if (target != None) {
      XEvent activate{};
      activate.xclient.type = ClientMessage;
      activate.xclient.window = target;
      activate.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
      activate.xclient.format = 32;
      activate.xclient.data.l[0] = kSourceIndicationPager;
      activate.xclient.data.l[1] = CurrentTime;
      XSendEvent(display, DefaultRootWindow(display), False,
                 SubstructureRedirectMask | SubstructureNotifyMask, &activate);
      XMapRaised(display, target);
      XFlush(display);
    }
  }
  XCloseDisplay(display);
}

}  // namespace vonkel::platform
