/*
 * Checks the order in which the application loop takes posted work, timer ticks, input and
 * painting. Input is queued in the fake video as a script, and ProcessOne runs the loop for a
 * single step, so a test can tell what was done within that step. ShowModal runs the loop itself
 * until the window has its result. Time is virtual, so the long waits cost nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/headless_app.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/timer.h"

namespace vonkel::ui {
namespace {

using testing::HeadlessApp;

// A shown window that notes the keys pressed in it.
struct KeyWindow {
  explicit KeyWindow(HeadlessApp& h) : form(h.app, "window") {
    form.SetFormBounds({0, 0, 800, 600});
    // The handler keeps `this`, so a KeyWindow has to stay where it was made.
    form.on_key_down = [this](platform::Key, unsigned) { seen.push_back("key"); };
    form.Show();
  }
  Form form;
  std::vector<std::string> seen;
};

TEST(ApplicationLoopTest, PostedWorkGoesBeforeTheNextEvent) {
  HeadlessApp h;
  KeyWindow window(h);
  // The key is queued first and the work posted second, so the expected order cannot come from the
  // order of queuing.
  h.video.Key(platform::Key::kA);
  h.app.Post([&] { window.seen.push_back("posted"); });
  h.app.ProcessOne();
  h.app.ProcessOne();
  EXPECT_EQ(window.seen, (std::vector<std::string>{"posted", "key"}));
}

// A control whose painting takes virtual time.
class SlowToPaint : public Control {
 public:
  SlowToPaint(Control* parent, std::string name, platform::VirtualClock& clock)
      : Control(parent, std::move(name)), clock_(clock) {}

 protected:
  // 15 ms against the timer's 10: when the painting ends, the next tick is already overdue.
  void Paint(Canvas&, const Rect&, const Rect&) override { clock_.Advance(15); }

 private:
  platform::VirtualClock& clock_;
};

TEST(ApplicationLoopTest, InputIsTakenWhileATimerKeepsFallingDue) {
  HeadlessApp h;
  KeyWindow window(h);
  auto* slow = Make<SlowToPaint>(&window.form, "slow", h.clock);
  slow->SetBounds({0, 0, 10, 10});
  Timer animation(h.app);
  animation.SetInterval(10);
  int ticks = 0;
  // Each tick repaints, and painting takes longer than the interval: the timer is due again
  // whenever a step begins.
  animation.on_timer = [&] {
    ++ticks;
    slow->Invalidate();
  };
  animation.Start();
  h.clock.Advance(10);
  h.video.Key(platform::Key::kA);
  // Ten steps are the limit, so a loop that served only the timer fails the test instead of
  // hanging it.
  for (int step = 0; step < 10 && window.seen.empty(); ++step) h.app.ProcessOne();
  EXPECT_EQ(window.seen, std::vector<std::string>{"key"});
  EXPECT_GT(ticks, 0);
}

TEST(ApplicationLoopTest, WhatAnEventSetsGoingIsDoneBeforeTheStepEnds) {
  HeadlessApp h;
  KeyWindow window(h);
  bool posted_ran = false;
  window.form.on_key_down = [&](platform::Key, unsigned) {
    h.app.Post([&] { posted_ran = true; });
    window.form.InvalidateAll();
  };
  // Show may already have presented the window, so only the growth from here on counts.
  const int presents_before = h.video.windows().at(window.form.window_id()).presents;
  h.video.Key(platform::Key::kEnter);
  h.app.ProcessOne();
  EXPECT_TRUE(posted_ran);
  EXPECT_GT(h.video.windows().at(window.form.window_id()).presents, presents_before);
}

TEST(ApplicationLoopTest, AModalWindowClosedByAKeyHasItsPostedWorkDoneBeforeShowModalReturns) {
  HeadlessApp h;
  Form box(h.app, "box");
  box.SetFormBounds({100, 100, 200, 100});
  bool posted_ran = false;
  box.on_key_down = [&](platform::Key, unsigned) {
    h.app.Post([&] { posted_ran = true; });
    box.SetModalResult(ModalResult::kOk);
  };
  // Queued beforehand, because ShowModal does not return until the key has set the result.
  h.video.Wait(10).Key(platform::Key::kEnter);
  EXPECT_EQ(box.ShowModal(), ModalResult::kOk);
  EXPECT_TRUE(posted_ran);
}

TEST(ApplicationLoopTest, AWindowChangedBetweenStepsIsPaintedBeforeAnyWait) {
  HeadlessApp h;
  KeyWindow window(h);
  const int presents_before = h.video.windows().at(window.form.window_id()).presents;
  window.form.InvalidateAll();
  // Nothing else is due and the script would wait a long time: the window is painted first.
  h.video.Wait(60000);
  h.app.ProcessOne();
  EXPECT_GT(h.video.windows().at(window.form.window_id()).presents, presents_before);
  // Still 0: the step painted without starting on the script's wait.
  EXPECT_EQ(h.now(), 0);
}

}  // namespace
}  // namespace vonkel::ui
