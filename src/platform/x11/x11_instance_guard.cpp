#include "platform/x11/x11_instance_guard.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/x11/x11_error_trap.h"
#include "platform/x11/x11_server_time.h"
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

// Asks the window manager to activate `window` (restoring it when iconified), and maps and
// raises it for servers without one. `now` is the server's present time: a request without a
// time is taken for an old client's, and one stamped earlier than the user's latest input is
// refused as focus stealing.
void Activate(Display* display, Window window, Time now) {
  XEvent activate{};
  activate.xclient.type = ClientMessage;
  activate.xclient.window = window;
  activate.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  activate.xclient.format = 32;
  activate.xclient.data.l[0] = kSourceIndicationPager;
  activate.xclient.data.l[1] = static_cast<long>(now);
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &activate);
  XMapRaised(display, window);
}

// How long the window manager is given to report the running copy's window as active.
constexpr auto kActivationWait = std::chrono::milliseconds(800);
constexpr auto kActivationPoll = std::chrono::milliseconds(40);

// Whether the window manager reports `window` as the active client within kActivationWait.
// nullopt when it reports no active client at all, so that nothing can be told.
std::optional<bool> BecomesActive(Display* display, Window window) {
  const auto deadline = std::chrono::steady_clock::now() + kActivationWait;
  for (;;) {
    const std::optional<Window> active = ActiveWindow(display);
    if (!active.has_value()) return std::nullopt;
    if (*active == window) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kActivationPoll);
  }
}

// True when a window of process `holder` is on the display: a client the window manager lists,
// top-level, or one level below (inside a window manager's frame). True also when the display
// cannot be asked, to be safe.
bool HolderHasWindow(const std::string& display_name, long holder) {
  Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
  if (display == nullptr) return true;
  bool found = false;
  {
    X11ErrorTrap trap(display);
    auto children = [display](Window parent) {
      Window root = None;
      Window up = None;
      Window* list = nullptr;
      unsigned count = 0;
      std::vector<Window> windows;
      if (XQueryTree(display, parent, &root, &up, &list, &count) != 0 && list != nullptr) {
        windows.assign(list, list + count);
        XFree(list);
      }
      return windows;
    };
    // The window manager's list first: some (kwin) put a client two levels below its frame.
    for (Window client : ManagedClients(display)) {
      if (WindowProcess(display, client) == holder) found = true;
    }
    for (Window top : children(DefaultRootWindow(display))) {
      if (found) break;
      if (WindowProcess(display, top) == holder) found = true;
      for (Window inner : children(top)) {
        if (!found && WindowProcess(display, inner) == holder) found = true;
      }
      if (found) break;
    }
  }
  XCloseDisplay(display);
  return found;
}

long ProcessNamedIn(int fd) {
  char text[32] = {};
  const ssize_t got = pread(fd, text, sizeof text - 1, 0);
  if (got <= 0) return 0;
  return std::strtol(text, nullptr, 10);
}

}  // namespace

std::string InstanceLockFolder(const char* runtime_dir, unsigned user) {
  if (runtime_dir != nullptr && runtime_dir[0] == '/') return runtime_dir;
  return "/tmp/vonkel-" + std::to_string(user);
}

std::string InstanceLockPath(const std::string& program_file_name, const std::string& display,
                             const std::string& folder) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  return path + FileNameSafe(program_file_name) + "-" + FileNameSafe(WithoutScreenNumber(display)) +
         ".lock";
}

bool IsPrivateFolder(const std::string& folder, unsigned user) {
  // Made when missing; one that another user made first (or a link) is not taken.
  mkdir(folder.c_str(), 0700);
  struct stat info;
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == user &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

X11InstanceGuard::X11InstanceGuard(std::string display_name, std::string lock_folder)
    : display_name_(std::move(display_name)), lock_folder_(std::move(lock_folder)) {}

bool X11InstanceGuard::AcquireLock(const std::string& program_file_name) {
  if (lock_fd_ >= 0) return true;
  const char* display_env = std::getenv("DISPLAY");
  std::string display = !display_name_.empty()   ? display_name_
                        : display_env != nullptr ? display_env
                                                 : "";
  const unsigned user = geteuid();
  const std::string folder = !lock_folder_.empty()
                                 ? lock_folder_
                                 : InstanceLockFolder(std::getenv("XDG_RUNTIME_DIR"), user);
  // Only a folder of this user's own: a lock another user could hold would keep the menu from
  // ever starting. Without one the program runs unguarded.
  if (!IsPrivateFolder(folder, user)) return true;
  const std::string path = InstanceLockPath(program_file_name, display, folder);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return true;
  // Only a lock file of this user's own with one name: anything else is not locked or written.
  struct stat lock_info;
  if (fstat(fd, &lock_info) != 0 || !S_ISREG(lock_info.st_mode) || lock_info.st_uid != user ||
      lock_info.st_nlink != 1) {
    close(fd);
    return true;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    bool held_elsewhere = errno == EWOULDBLOCK;
    const long holder = held_elsewhere ? ProcessNamedIn(fd) : 0;
    close(fd);
    // A copy left hanging on a dead share (a thread the kernel will not let go) keeps the lock
    // but has closed its windows: it must not keep a new start from showing one.
    if (held_elsewhere && holder > 0 && holder != getpid() && !HolderHasWindow(display, holder)) {
      std::fprintf(stderr,
                   "vonkel: the copy holding %s (process %ld) shows no window on this display: "
                   "starting anyway\n",
                   path.c_str(), holder);
      return true;
    }
    return !held_elsewhere;
  }
  lock_fd_ = fd;
  // Named for a later start, which checks that this copy still shows a window.
  const std::string process = std::to_string(getpid()) + "\n";
  // Written over the last copy's number, then cut to length: emptying the file first would
  // make the file system free its block, which costs a start most of a millisecond.
  if (pwrite(fd, process.data(), process.size(), 0) == static_cast<ssize_t>(process.size())) {
    [[maybe_unused]] const int cut = ftruncate(fd, static_cast<off_t>(process.size()));
  }
  return true;
}

void X11InstanceGuard::BringForward(const std::string& window_title) {
  Display* display = XOpenDisplay(display_name_.empty() ? nullptr : display_name_.c_str());
  if (display == nullptr) return;
  {
    X11ErrorTrap trap(display);
    std::vector<Window> clients = ManagedClients(display);
    std::vector<Window> stacked = StackedClients(display);
    if (clients.empty()) {
      clients = ClientsWithWmState(display);
      stacked = clients;
    }
    Window target = None;
    for (Window client : clients) {
      if (WindowTitle(display, client) == window_title) {
        target = client;
        break;
      }
    }
    if (target != None) {
      // A modal window of the running copy (the name screen, a message box) must stay above
      // its main window: every window of that process comes forward, from the bottom of the
      // stack up, so the topmost ends up on top and takes the input.
      std::vector<Window> windows;
      const long process = WindowProcess(display, target);
      if (process != 0) {
        for (Window client : stacked) {
          if (WindowProcess(display, client) == process) windows.push_back(client);
        }
      }
      if (std::find(windows.begin(), windows.end(), target) == windows.end()) {
        windows.insert(windows.begin(), target);
      }
      const Window clock = MakeClockWindow(display);
      const Time now = ServerTimeNow(display, clock);
      if (clock != None) XDestroyWindow(display, clock);
      for (Window window : windows) Activate(display, window, now);
      XFlush(display);
      // Some compositors' window managers (weston's) report the active window but take no
      // requests to change it; a window mapped anew is one they bring forward, above the
      // others, in the full-screen state it still carries. The running copy sees its window
      // unmapped and mapped again, which it takes for a minimise and a restore.
      if (BecomesActive(display, windows.back()) == false) {
        for (Window window : windows) {
          XUnmapWindow(display, window);
          XMapWindow(display, window);
        }
        XFlush(display);
      }
    }
  }
  XCloseDisplay(display);
}

}  // namespace vonkel::platform
