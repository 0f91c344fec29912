#pragma once
// How a threaded timer waits out its intervals. The application is given the way to make one
// for each threaded timer: the program's waits on a thread of its own; tests on a virtual clock
// give one that lets the loop's own schedule play the waiting thread
// (tests/support/scheduled_interval_waiter.h).

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vonkel::ui {

class Application;

class IntervalWaiter {
 public:
  virtual ~IntervalWaiter() = default;
  // From now until Stop, the tick of run `generation` is posted to the application every
  // `interval_ms`; a tick posted before a Stop may still arrive after it.
  virtual void Start(unsigned generation, int interval_ms) = 0;
  // Returns once no further tick will be posted.
  virtual void Stop() = 0;
};

// Makes the waiter of the threaded timer `timer_id`.
using IntervalWaiterMaker =
    std::function<std::unique_ptr<IntervalWaiter>(Application& app, int timer_id)>;

// Waits on a thread of its own and posts each tick to the user-interface thread.
class ThreadIntervalWaiter : public IntervalWaiter {
 public:
  ThreadIntervalWaiter(Application& app, int timer_id) : app_(app), timer_id_(timer_id) {}
  ~ThreadIntervalWaiter() override { Stop(); }
  ThreadIntervalWaiter(const ThreadIntervalWaiter&) = delete;
  ThreadIntervalWaiter& operator=(const ThreadIntervalWaiter&) = delete;

  void Start(unsigned generation, int interval_ms) override;
  void Stop() override;

 private:
  Application& app_;
  const int timer_id_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
};

std::unique_ptr<IntervalWaiter> MakeThreadIntervalWaiter(Application& app, int timer_id);

}  // namespace vonkel::ui
