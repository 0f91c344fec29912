#include "ui/timer.h"

#include <chrono>

#include "ui/application.h"

namespace vonkel::ui {

TimerBase::TimerBase(Application& app) : app_(app), id_(app.RegisterTimer(this)) {}

TimerBase::~TimerBase() {
  app_.UnregisterTimer(id_);
}

void TimerBase::SetInterval(int ms) {
  if (ms == interval_) return;
  interval_ = ms;
  if (enabled_) {
    Disarm();
    ++generation_;
    Arm();
  }
}

void TimerBase::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  ++generation_;
  if (enabled_) {
    Arm();
  } else {
    Disarm();
  }
}

void TimerBase::DeliverTick(unsigned generation) {
  if (!enabled_ || generation != generation_) return;
  if (on_timer) app_.Invoke(on_timer);
}

void Timer::Arm() {
  app_.ScheduleTimer(id(), generation(), interval(), /*post_tick=*/false);
}

void Timer::Disarm() {
  app_.CancelTimer(id());
}

void ThreadedTimer::Arm() {
  if (app_.virtual_time()) {
    // Under a virtual clock the waiting thread is played by the loop's schedule; the tick is
    // still posted, so it can arrive after a stop and be dropped, as from a real thread.
    app_.ScheduleTimer(id(), generation(), interval(), /*post_tick=*/true);
    return;
  }
  stop_ = false;
  const int timer_id = id();
  const unsigned run = generation();
  const auto period = std::chrono::milliseconds(interval());
  Application* app = &app_;
  thread_ = std::thread([this, app, timer_id, run, period] {
    std::unique_lock lock(mutex_);
    auto due = std::chrono::steady_clock::now() + period;
    while (!wake_.wait_until(lock, due, [this] { return stop_; })) {
      app->Post([app, timer_id, run] { app->DeliverTimerTick(timer_id, run); });
      due += period;
    }
  });
}

void ThreadedTimer::Disarm() {
  if (app_.virtual_time()) {
    app_.CancelTimer(id());
    return;
  }
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

}  // namespace vonkel::ui
