#pragma once
// How a window loop sleeps until its window system has input, another thread wakes it, or its
// time is up: an eventfd that any thread may write, polled together with the connection.

namespace vonkel::platform {

// What is left of a wait that began when this was made; `timeout_ms` negative: no limit.
class WaitLimit {
 public:
  explicit WaitLimit(int timeout_ms);
  // Milliseconds left, rounded up; -1 without a limit, 0 (or less) when the time is up.
  int left_ms() const;
  bool over() const { return left_ms() == 0; }

 private:
  bool limited_;
  long long deadline_ns_;
};

class LoopWakeUp {
 public:
  // Throws std::runtime_error when the descriptor cannot be made.
  LoopWakeUp();
  ~LoopWakeUp();
  LoopWakeUp(const LoopWakeUp&) = delete;
  LoopWakeUp& operator=(const LoopWakeUp&) = delete;

  // Callable from any thread: makes a sleeping (or the next) Sleep return.
  void Wake();
  // True when Wake was called since the last time; resets it.
  bool TakeWake();
  // Sleeps until `connection` has input (not watched when negative), Wake is called, or
  // `timeout_ms` passes (negative: no limit). False when the system cannot wait at all.
  bool Sleep(int connection, int timeout_ms);

 private:
  int fd_;
};

}  // namespace vonkel::platform
