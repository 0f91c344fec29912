/*
 * Posts a timer's ticks to the application from a separate thread until stopped.
 */
#include "ui/interval_waiter.h"

#include <chrono>

#include "ui/application.h"

namespace vonkel::ui {

void ThreadIntervalWaiter::Start(unsigned generation, int interval_ms) {
  // No thread may be running here: call Stop before starting again.
  stop_ = false;
  const auto period = std::chrono::milliseconds(interval_ms);
  thread_ = std::thread([this, app = &app_, timer_id = timer_id_, generation, period] {
    std::unique_lock lock(mutex_);
    auto due = std::chrono::steady_clock::now() + period;
    // False means the time came without a stop, so a tick is due.
    while (!wake_.wait_until(lock, due, [this] { return stop_; })) {
      app->Post([app, timer_id, generation] { app->DeliverTimerTick(timer_id, generation); });
      // Counted from the previous due time, so delays do not add up.
      due += period;
    }
  });
}

void ThreadIntervalWaiter::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // Joined after the lock is released, because the thread needs it to wake.
  thread_.join();
}

std::unique_ptr<IntervalWaiter> MakeThreadIntervalWaiter(Application& app, int timer_id) {
  return std::make_unique<ThreadIntervalWaiter>(app, timer_id);
}

}  // namespace vonkel::ui
