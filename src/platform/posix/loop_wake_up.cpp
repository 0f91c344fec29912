/*
 * Lets any thread end a window loop's sleep by making an eventfd readable, which Sleep polls next
 * to the connection. Wake adds to the kernel's counter and TakeWake reads it back to zero, so
 * several wakes before one read count as one. Until TakeWake runs, the counter stays readable and
 * Sleep returns at once.
 */
#include "platform/posix/loop_wake_up.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <stdexcept>

namespace vonkel::platform {
namespace {

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

WaitLimit::WaitLimit(int timeout_ms)
    : limited_(timeout_ms >= 0), deadline_ns_(NowNs() + std::max(0, timeout_ms) * 1'000'000LL) {}

int WaitLimit::left_ms() const {
  if (!limited_) return -1;
  const long long left_ns = deadline_ns_ - NowNs();
  // Rounding up keeps a wait from ending early: 1 ns left gives 1 ms and 1,000,001 ns gives 2, so
  // 0 comes only once the deadline is reached.
  return left_ns <= 0 ? 0 : static_cast<int>((left_ns + 999'999) / 1'000'000);
}

LoopWakeUp::LoopWakeUp() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ < 0) throw std::runtime_error("Cannot make the loop's wake-up descriptor");
}

LoopWakeUp::~LoopWakeUp() {
  close(fd_);
}

void LoopWakeUp::Wake() {
  const std::uint64_t one = 1;
  // A full counter already means "wake up"; nothing else can go wrong with an eventfd.
  [[maybe_unused]] ssize_t written = write(fd_, &one, sizeof one);
}

bool LoopWakeUp::TakeWake() {
  std::uint64_t count = 0;
  return read(fd_, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
}

bool LoopWakeUp::Sleep(int connection, int timeout_ms) {
  // The connection stands second, so a count of 1 leaves it out when it is negative.
  pollfd watched[2] = {{fd_, POLLIN, 0}, {connection, POLLIN, 0}};
  // An interrupted sleep simply ends early: the loop looks again.
  return poll(watched, connection >= 0 ? 2 : 1, timeout_ms) >= 0 || errno == EINTR;
}

}  // namespace vonkel::platform
