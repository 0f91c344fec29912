/*
 * Turns changes of interval and state into arming and disarming, and numbers each run so that a
 * tick left over from an earlier one is dropped.
 */
#include "ui/timer.h"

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
    // The number must change before Arm, which passes it on: a tick still under way for the old
    // interval then fails the comparison in DeliverTick.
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

// The base is constructed first, so the id is already registered when the waiter is made for it.
ThreadedTimer::ThreadedTimer(Application& app)
    : TimerBase(app), waiter_(app.MakeIntervalWaiter(id())) {}

void ThreadedTimer::Arm() {
  waiter_->Start(generation(), interval());
}

void ThreadedTimer::Disarm() {
  waiter_->Stop();
}

}  // namespace vonkel::ui
