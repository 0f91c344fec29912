#pragma once
// The desktop take-over on an X server: panels hidden, pointer buttons swapped for every
// client, Ctrl+Alt+Z grabbed. Uses a connection of its own, or the windows' connection on the
// thread that uses that.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"

struct _XDisplay;

namespace vonkel::platform {

class X11HotKeyGrab;
class X11PanelWatcher;

enum class DesktopChange { kPanelsHidden, kButtonsNormal, kButtonsSwapped };

class X11Desktop : public Desktop {
 public:
  // Connects to `display_name`, or to $DISPLAY when it is empty. Without a server every
  // operation does nothing.
  explicit X11Desktop(const std::string& display_name = "");
  // Uses `connection`, which stays its owner's and must outlive this; only from the thread
  // that uses the connection otherwise. Opening a connection costs every start a few
  // milliseconds.
  explicit X11Desktop(_XDisplay* connection);
  ~X11Desktop() override;
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;

  bool connected() const { return display_ != nullptr; }

  // Runs before the desktop is changed (panels hidden, buttons set), so that whoever must put
  // it back after an abnormal end knows there is something to put back.
  void set_before_change(std::function<void(DesktopChange)> before_change) {
    before_change_ = std::move(before_change);
  }

  // The panels are the clients the window manager lists with window type DOCK. While they are
  // hidden, any panel that shows itself again or shows up new (a panel maps itself again, or
  // makes a new window, after a display-mode change) is hidden as well.
  void HidePanels() override;
  void RestorePanels() override;
  // Shows every window marked as hidden by `process` (that process may be gone); returns them.
  std::vector<unsigned long> ShowPanelsHiddenBy(long process);
  // Waits, at most `limit`, until the window manager lists `windows` among its clients again
  // (at once without a window manager).
  void WaitUntilManaged(const std::vector<unsigned long>& windows, std::chrono::milliseconds limit);

  void SwapMouseButtons() override;
  void RestoreMouseButtons() override;

  void GrabHotKey() override;
  void ReleaseHotKey() override;

  // From here on, hiding the panels and grabbing the hot key are only noted, and made by
  // TakeOverNow: the first picture need not wait for the server's answers, the window list
  // and the guardian. Swapping the buttons makes the noted take-over first, keeping the order.
  void DeferTakeOver() { deferring_ = true; }
  void TakeOverNow();
  // True while every variant of the grab is held (false when another client holds the key).
  bool hot_key_held() const;
  // Ctrl+Alt+Z presses swallowed since the last GrabHotKey.
  int hot_key_presses() const;

 private:
  // Adds the dock windows now listed by the window manager to the remembered panels.
  void RememberDocks();
  void MapDocks(bool visible);
  void SetButtonsSwapped(bool swapped);

  _XDisplay* display_;
  bool owns_connection_ = true;
  std::vector<unsigned long> docks_;
  bool docks_hidden_ = false;
  bool wayland_limits_said_ = false;
  bool deferring_ = false;
  bool panels_wanted_ = false;
  bool hot_key_wanted_ = false;
  std::unique_ptr<X11HotKeyGrab> hot_key_;
  std::unique_ptr<X11PanelWatcher> panel_watcher_;
  std::function<void(DesktopChange)> before_change_;
};

}  // namespace vonkel::platform
