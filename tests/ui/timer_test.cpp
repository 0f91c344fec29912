#include "ui/timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/headless_app.h"

namespace vonkel::ui {
namespace {

using testing::HeadlessApp;

TEST(TimerTest, BothKindsStartStoppedAtOneSecond) {
  HeadlessApp h;
  Timer window_timer(h.app);
  ThreadedTimer threaded(h.app);
  EXPECT_FALSE(window_timer.enabled());
  EXPECT_FALSE(threaded.enabled());
  EXPECT_EQ(window_timer.interval(), 1000);
  EXPECT_EQ(threaded.interval(), 1000);
}

template <typename T>
class EveryTimerKind : public ::testing::Test {};
using TimerKinds = ::testing::Types<Timer, ThreadedTimer>;
TYPED_TEST_SUITE(EveryTimerKind, TimerKinds);

TYPED_TEST(EveryTimerKind, TicksEveryIntervalNeverEarly) {
  HeadlessApp h;
  TypeParam timer(h.app);
  timer.SetInterval(50);
  std::vector<std::int64_t> ticks;
  timer.on_timer = [&] { ticks.push_back(h.now()); };
  timer.Start();
  h.Advance(49);
  EXPECT_TRUE(ticks.empty());
  h.Advance(151);
  EXPECT_EQ(ticks, (std::vector<std::int64_t>{50, 100, 150, 200}));
}

TYPED_TEST(EveryTimerKind, StoppingFromItsOwnHandlerEndsTheTicks) {
  HeadlessApp h;
  TypeParam timer(h.app);
  timer.SetInterval(100);
  int ticks = 0;
  timer.on_timer = [&] {
    if (++ticks == 2) timer.Stop();
  };
  timer.Start();
  h.Advance(1000);
  EXPECT_EQ(ticks, 2);
}

TYPED_TEST(EveryTimerKind, RestartFromHandlerWaitsAFullInterval) {
  HeadlessApp h;
  TypeParam timer(h.app);
  timer.SetInterval(100);
  std::vector<std::int64_t> ticks;
  timer.on_timer = [&] {
    ticks.push_back(h.now());
    timer.Stop();
    if (ticks.size() == 1) {
      timer.SetInterval(300);
      timer.Start();
    }
  };
  timer.Start();
  h.Advance(1000);
  EXPECT_EQ(ticks, (std::vector<std::int64_t>{100, 400}));
}

TEST(ThreadedTimerTest, TickArrivingAfterStopIsDropped) {
  HeadlessApp h;
  ThreadedTimer timer(h.app);
  timer.SetInterval(50);
  int ticks = 0;
  timer.on_timer = [&] { ++ticks; };
  // A window timer due at the same moment runs first and stops the threaded one, whose tick
  // is already on its way to the user-interface thread.
  Timer stopper(h.app);
  stopper.SetInterval(50);
  stopper.on_timer = [&] {
    stopper.Stop();
    timer.Stop();
  };
  stopper.Start();
  timer.Start();
  h.Advance(500);
  EXPECT_EQ(ticks, 0);
}

TEST(ThreadedTimerTest, RealThreadDeliversTickOnTheLoopThread) {
  // The one test on the wall clock: the real waiting thread posts into the loop. It asserts
  // only that the tick arrives and where it runs, never how long it took.
  platform::SteadyClock clock;
  platform::VirtualClock unused;
  platform::HeadlessVideo video(unused);
  Application app(video, clock, MakeThreadIntervalWaiter);
  ThreadedTimer timer(app);
  timer.SetInterval(10);
  const auto loop_thread = std::this_thread::get_id();
  std::thread::id tick_thread;
  timer.on_timer = [&] {
    tick_thread = std::this_thread::get_id();
    timer.Stop();
  };
  timer.Start();
  for (int i = 0; i < 2000 && tick_thread == std::thread::id(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    video.Wait(0);
    try {
      app.ProcessOne();
    } catch (const platform::ScriptFinished&) {
    }
  }
  EXPECT_EQ(tick_thread, loop_thread);
}

}  // namespace
}  // namespace vonkel::ui
