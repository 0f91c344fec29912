#pragma once
// Ctrl+Alt+Z held for the whole X server. The grab lives on a connection of its own, read by a
// small thread that drains the key events, so no other part of the program has to.

#include <atomic>
#include <memory>
#include <string>

struct _XDisplay;

namespace vonkel::platform {

class X11EventReader;

class X11HotKeyGrab {
 public:
  // Connects to `display_name` and grabs the key; nullptr when the server cannot be reached.
  // A grab refused because another client holds the key is not an error: see held().
  static std::unique_ptr<X11HotKeyGrab> Start(const std::string& display_name);
  // Stops the reader, gives the key back and closes the connection.
  ~X11HotKeyGrab();
  X11HotKeyGrab(const X11HotKeyGrab&) = delete;
  X11HotKeyGrab& operator=(const X11HotKeyGrab&) = delete;

  // True when the server granted every modifier variant of the grab.
  bool held() const { return held_; }
  // Ctrl+Alt+Z presses swallowed so far.
  int presses() const { return presses_.load(); }

 private:
  explicit X11HotKeyGrab(_XDisplay* display);
  void Grab();

  _XDisplay* display_;
  bool held_ = false;
  std::atomic<int> presses_{0};
  std::unique_ptr<X11EventReader> reader_;
};

}  // namespace vonkel::platform
