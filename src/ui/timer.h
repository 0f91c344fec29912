#pragma once
// Timers whose ticks run on the user-interface thread. Both kinds are stopped at creation and
// tick every 1000 ms unless set otherwise; a tick never comes before one full interval.

#include <functional>
#include <memory>

#include "ui/interval_waiter.h"

namespace vonkel::ui {

class Application;

class TimerBase {
 public:
  explicit TimerBase(Application& app);
  virtual ~TimerBase();
  TimerBase(const TimerBase&) = delete;
  TimerBase& operator=(const TimerBase&) = delete;

  int interval() const { return interval_; }
  void SetInterval(int ms);
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  void Start() { SetEnabled(true); }
  void Stop() { SetEnabled(false); }

  std::function<void()> on_timer;

  // For the application: a tick for this timer's run `generation` has come.
  void DeliverTick(unsigned generation);
  int id() const { return id_; }
  unsigned generation() const { return generation_; }

 protected:
  virtual void Arm() = 0;
  virtual void Disarm() = 0;
  Application& app_;

 private:
  int id_;
  int interval_ = 1000;
  bool enabled_ = false;
  unsigned generation_ = 0;
};

// A window-system timer: counted by the user-interface loop itself.
class Timer : public TimerBase {
 public:
  explicit Timer(Application& app) : TimerBase(app) {}
  ~Timer() override { Disarm(); }

 protected:
  void Arm() override;
  void Disarm() override;
};

// A timer that waits out each interval on a thread of its own (the application's interval
// waiter) and hands the tick to the user-interface thread. A tick that arrives after the timer
// stopped is dropped.
class ThreadedTimer : public TimerBase {
 public:
  explicit ThreadedTimer(Application& app);
  ~ThreadedTimer() override { Disarm(); }

 protected:
  void Arm() override;
  void Disarm() override;

 private:
  std::unique_ptr<IntervalWaiter> waiter_;
};

}  // namespace vonkel::ui
