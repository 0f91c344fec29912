#pragma once
// Keeps the desktop's panels out of sight: a panel that shows itself again, or a new panel
// window (a panel remakes its window after a display-mode change), is hidden as soon as the
// window manager lists it, and the listed panels once more whenever the screen changes. Runs on
// a connection and a thread of its own.

#include <memory>
#include <string>

struct _XDisplay;

namespace vonkel::platform {

// Hides every client the window manager lists with window type DOCK, marking each as hidden by
// this process. Call inside an X11ErrorTrap: a panel may quit at any time.
void HideListedDocks(_XDisplay* display);

class X11EventReader;

class X11PanelWatcher {
 public:
  // Connects to `display_name` and watches until destroyed; nullptr without a server.
  static std::unique_ptr<X11PanelWatcher> Start(const std::string& display_name);
  ~X11PanelWatcher();
  X11PanelWatcher(const X11PanelWatcher&) = delete;
  X11PanelWatcher& operator=(const X11PanelWatcher&) = delete;

 private:
  explicit X11PanelWatcher(_XDisplay* display);

  _XDisplay* display_;
  // Set by the reader's events: the panels are to be looked for once the batch is read.
  bool look_for_panels_ = false;
  std::unique_ptr<X11EventReader> reader_;
};

}  // namespace vonkel::platform
