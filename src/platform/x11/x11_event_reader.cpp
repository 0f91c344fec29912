/*
 * Drains an X connection on a thread of its own: it handles what Xlib has pending, runs the batch
 * callback, then sleeps until the connection or an eventfd wakes it. Destruction signals the
 * eventfd and joins, so a callback already running finishes first.
 */
#include "platform/x11/x11_event_reader.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace vonkel::platform {

X11EventReader::X11EventReader(_XDisplay* display, std::function<void(const _XEvent&)> on_event,
                               std::function<void()> after_batch)
    : display_(display), on_event_(std::move(on_event)), after_batch_(std::move(after_batch)) {}

X11EventReader::~X11EventReader() {
  if (wake_fd_ < 0) return;
  std::uint64_t one = 1;
  // An eventfd write fails only on counter overflow, which a single stop cannot cause.
  [[maybe_unused]] ssize_t written = write(wake_fd_, &one, sizeof one);
  if (thread_.joinable()) thread_.join();
  close(wake_fd_);
}

bool X11EventReader::Start() {
  wake_fd_ = eventfd(0, EFD_CLOEXEC);
  if (wake_fd_ < 0) return false;
  thread_ = std::thread(&X11EventReader::Read, this);
  return true;
}

void X11EventReader::Read() {
  pollfd watched[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  for (;;) {
    // Emptied before each poll: Xlib may already hold events in its own queue, and the socket
    // would not report those as readable.
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (on_event_) on_event_(event);
    }
    // Runs even when nothing was pending, so once before the first wait.
    if (after_batch_) after_batch_();
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (watched[1].revents != 0) return;
    if ((watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;
  }
}

}  // namespace vonkel::platform
