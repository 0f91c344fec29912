// Timers when the loop falls behind: a slow handler or a machine that slept must not keep the
// loop firing one timer.
#include <gtest/gtest.h>

#include <vector>

#include "support/headless_app.h"
#include "ui/timer.h"

namespace vonkel::ui {
namespace {

using testing::HeadlessApp;

TEST(TimerLagTest, AHandlerSlowerThanItsIntervalLetsTheLoopGoOn) {
  HeadlessApp h;
  Timer timer(h.app);
  timer.SetInterval(10);
  int ticks = 0;
  timer.on_timer = [&] {
    h.clock.Advance(25);
    // Bounds the test should the loop keep firing: it would see 100 ticks in one step.
    if (++ticks == 100) timer.Stop();
  };
  timer.Start();
  h.clock.Advance(10);
  // The timer stays due after every tick; each step of the loop still looks for input and
  // gives the timer one tick.
  h.app.ProcessOne();
  EXPECT_EQ(ticks, 1);
  h.app.ProcessOne();
  EXPECT_EQ(ticks, 2);
}

TEST(TimerLagTest, AfterASleepOneTickThenTheIntervalFromThere) {
  HeadlessApp h;
  Timer timer(h.app);
  timer.SetInterval(50);
  std::vector<std::int64_t> ticks;
  timer.on_timer = [&] { ticks.push_back(h.now()); };
  timer.Start();
  h.Advance(50);
  h.clock.Advance(10'000);
  h.Advance(0);
  h.Advance(100);
  EXPECT_EQ(ticks, (std::vector<std::int64_t>{50, 10'050, 10'100, 10'150}));
}

TEST(TimerLagTest, TwoTimersDueTogetherEachFireOnceInOrderOfDueTime) {
  HeadlessApp h;
  Timer slow(h.app), fast(h.app);
  slow.SetInterval(30);
  fast.SetInterval(20);
  std::vector<char> order;
  slow.on_timer = [&] { order.push_back('s'); };
  fast.on_timer = [&] { order.push_back('f'); };
  slow.Start();
  fast.Start();
  h.clock.Advance(35);
  h.Advance(0);
  EXPECT_EQ(order, (std::vector<char>{'f', 's'}));
}

}  // namespace
}  // namespace vonkel::ui
