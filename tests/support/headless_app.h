#pragma once
// A headless application for tests: a virtual clock, a scripted window system and the
// window layer on top.

#include "platform/clock.h"
#include "support/doubles/headless_video.h"
#include "support/scheduled_interval_waiter.h"
#include "ui/application.h"

namespace vonkel::testing {

struct HeadlessApp {
  platform::VirtualClock clock;
  platform::HeadlessVideo video{clock};
  ui::Application app{video, clock, MakeScheduledIntervalWaiter};

  HeadlessApp() { app.title = "Vonkel Gr 0-1"; }

  // Runs the loop until the script is used up (or the program ended).
  void Run() {
    try {
      while (!app.terminated()) app.ProcessOne();
    } catch (const platform::ScriptFinished&) {
    }
  }
  // Moves virtual time forward by `ms`, running whatever falls due.
  void Advance(int ms) {
    video.Wait(ms);
    Run();
  }
  std::int64_t now() const { return clock.NowMs(); }
};

}  // namespace vonkel::testing
