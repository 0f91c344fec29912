#include "platform/x11/x11_desktop.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "platform/x11/x11_error_trap.h"
#include "platform/x11/x11_hot_key_grab.h"
#include "platform/x11/x11_panel_watcher.h"
#include "platform/x11/x11_wayland_desktop.h"
#include "platform/x11/x11_window_properties.h"

namespace vonkel::platform {
namespace {

// A held-down button makes the server refuse a new mapping; it is normally let go soon.
constexpr int kMappingAttempts = 25;
constexpr std::chrono::milliseconds kMappingRetryDelay{20};
constexpr std::chrono::milliseconds kManagedPollDelay{10};

}  // namespace

X11Desktop::X11Desktop(const std::string& display_name)
    : display_(XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str())) {}

X11Desktop::X11Desktop(Display* connection) : display_(connection), owns_connection_(false) {}

X11Desktop::~X11Desktop() {
  panel_watcher_.reset();
  hot_key_.reset();
  if (display_ != nullptr && owns_connection_) XCloseDisplay(display_);
}

void X11Desktop::TakeOverNow() {
  if (!deferring_) return;
  deferring_ = false;
  // In the order they were asked for.
  if (hot_key_wanted_) GrabHotKey();
  if (panels_wanted_) HidePanels();
}

void X11Desktop::HidePanels() {
  if (display_ == nullptr) return;
  if (deferring_) {
    panels_wanted_ = true;
    return;
  }
  if (!wayland_limits_said_ && IsWaylandDesktop(display_)) {
    // The take-over falls short there; whoever looks at the session's log learns it once.
    wayland_limits_said_ = true;
    std::fprintf(stderr, "%s\n", WaylandDesktopLimits().c_str());
  }
  // Panels hidden by us are no longer managed, so they would not be listed again.
  if (!docks_hidden_) docks_.clear();
  RememberDocks();
  if (docks_.empty()) return;
  if (before_change_) before_change_(DesktopChange::kPanelsHidden);
  MapDocks(false);
  // Panels that show themselves while the menu runs (again, or a new panel window after a
  // display-mode change) are hidden too.
  if (panel_watcher_ == nullptr) panel_watcher_ = X11PanelWatcher::Start(DisplayString(display_));
  docks_hidden_ = true;
}

void X11Desktop::RestorePanels() {
  panels_wanted_ = false;
  if (display_ == nullptr || !docks_hidden_) return;
  panel_watcher_.reset();
  ShowPanelsHiddenBy(getpid());
  MapDocks(true);
  docks_hidden_ = false;
}

std::vector<unsigned long> X11Desktop::ShowPanelsHiddenBy(long process) {
  if (display_ == nullptr) return {};
  X11ErrorTrap trap(display_);
  const std::vector<Window> hidden = WindowsHiddenBy(display_, process);
  for (Window window : hidden) {
    ClearHiddenMark(display_, window);
    XMapWindow(display_, window);
  }
  return {hidden.begin(), hidden.end()};
}

void X11Desktop::WaitUntilManaged(const std::vector<unsigned long>& windows,
                                  std::chrono::milliseconds limit) {
  if (display_ == nullptr || windows.empty()) return;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    XSync(display_, False);
    const std::vector<Window> managed = ManagedClients(display_);
    if (managed.empty()) return;  // no window manager lists clients
    const bool all = std::all_of(windows.begin(), windows.end(), [&](unsigned long window) {
      return std::find(managed.begin(), managed.end(), window) != managed.end();
    });
    if (all || std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(kManagedPollDelay);
  }
}

void X11Desktop::RememberDocks() {
  X11ErrorTrap trap(display_);
  for (Window client : ManagedClients(display_)) {
    if (std::find(docks_.begin(), docks_.end(), client) != docks_.end()) continue;
    if (HasWindowType(display_, client, "_NET_WM_WINDOW_TYPE_DOCK")) docks_.push_back(client);
  }
}

void X11Desktop::MapDocks(bool visible) {
  // A panel that quit in the meantime answers BadWindow, which is of no concern here.
  X11ErrorTrap trap(display_);
  for (unsigned long dock : docks_) {
    if (visible) {
      ClearHiddenMark(display_, dock);
      XMapWindow(display_, dock);
    } else {
      MarkHiddenBy(display_, dock, getpid());
      XUnmapWindow(display_, dock);
    }
  }
}

void X11Desktop::SwapMouseButtons() {
  SetButtonsSwapped(true);
}

void X11Desktop::RestoreMouseButtons() {
  SetButtonsSwapped(false);
}

void X11Desktop::SetButtonsSwapped(bool swapped) {
  if (display_ == nullptr) return;
  TakeOverNow();
  if (before_change_) {
    before_change_(swapped ? DesktopChange::kButtonsSwapped : DesktopChange::kButtonsNormal);
  }
  X11ErrorTrap trap(display_);
  unsigned char map[256];
  int length = XGetPointerMapping(display_, map, sizeof map);
  if (length < 3) return;
  // Only the primary and secondary buttons change; the user's meaning of the others stays.
  map[0] = swapped ? 3 : 1;
  map[2] = swapped ? 1 : 3;
  for (int attempt = 1; attempt <= kMappingAttempts; ++attempt) {
    if (XSetPointerMapping(display_, map, length) != MappingBusy) return;
    std::this_thread::sleep_for(kMappingRetryDelay);
  }
}

void X11Desktop::GrabHotKey() {
  if (display_ == nullptr || hot_key_ != nullptr) return;
  if (deferring_) {
    hot_key_wanted_ = true;
    return;
  }
  hot_key_ = X11HotKeyGrab::Start(DisplayString(display_));
}

void X11Desktop::ReleaseHotKey() {
  hot_key_wanted_ = false;
  hot_key_.reset();
}

bool X11Desktop::hot_key_held() const {
  return hot_key_ != nullptr && hot_key_->held();
}

int X11Desktop::hot_key_presses() const {
  return hot_key_ != nullptr ? hot_key_->presses() : 0;
}

}  // namespace vonkel::platform
