#pragma once
// A thread that reads the events of an X connection of its own, so that no other part of the
// program has to. The connection belongs to the thread from Start until the reader is gone.

#include <functional>
#include <thread>

struct _XDisplay;
union _XEvent;

namespace vonkel::platform {

class X11EventReader {
 public:
  // `on_event` runs for every event; `after_batch` once all events read so far are handled.
  X11EventReader(_XDisplay* display, std::function<void(const _XEvent&)> on_event,
                 std::function<void()> after_batch = nullptr);
  // Stops the thread; the connection stays open for its owner.
  ~X11EventReader();
  X11EventReader(const X11EventReader&) = delete;
  X11EventReader& operator=(const X11EventReader&) = delete;

  // False when the thread's wake-up descriptor cannot be made (nothing is read then).
  bool Start();

 private:
  void Read();

  _XDisplay* display_;
  std::function<void(const _XEvent&)> on_event_;
  std::function<void()> after_batch_;
  int wake_fd_ = -1;
  std::thread thread_;
};

}  // namespace vonkel::platform
