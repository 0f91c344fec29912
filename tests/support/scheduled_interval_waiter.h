#pragma once
// Threaded timers on a virtual clock: the loop's own schedule plays the waiting thread. The
// tick is still posted, so it can arrive after a stop and be dropped, as from a real thread.

#include <memory>

#include "ui/application.h"
#include "ui/interval_waiter.h"

namespace vonkel::testing {

class ScheduledIntervalWaiter : public ui::IntervalWaiter {
 public:
  ScheduledIntervalWaiter(ui::Application& app, int timer_id) : app_(app), timer_id_(timer_id) {}

  void Start(unsigned generation, int interval_ms) override {
    app_.ScheduleTimer(timer_id_, generation, interval_ms, /*post_tick=*/true);
  }
  void Stop() override { app_.CancelTimer(timer_id_); }

 private:
  ui::Application& app_;
  const int timer_id_;
};

inline std::unique_ptr<ui::IntervalWaiter> MakeScheduledIntervalWaiter(ui::Application& app,
                                                                       int timer_id) {
  return std::make_unique<ScheduledIntervalWaiter>(app, timer_id);
}

}  // namespace vonkel::testing
