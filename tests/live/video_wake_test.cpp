// The loop is woken from other threads (timers, music, signals) while message boxes come and
// go; waking it must never address a window that may be gone, which would make the X server
// answer with an error that, through Xlib's own handler, ends the program.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "live/support/x_session.h"
#include "platform/clock.h"
#include "platform/sdl/sdl_video.h"
#include "platform/x11/x11_video.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/message_box.h"

namespace vonkel::platform {
namespace {

constexpr int kBoxes = 300;

// The menu's own windows, and SDL's for the stand-in activity program.
void PostFromAnotherThreadWhileMessageBoxesOpenAndClose(
    const std::function<std::unique_ptr<VideoDriver>()>& open_video) {
  if (std::string missing = live::XSession::MissingPrograms({"Xvfb", "openbox"});
      !missing.empty()) {
    GTEST_SKIP() << "not installed: " << missing;
  }
  live::XSession x({.window_manager = true});
  ASSERT_TRUE(x.running()) << x.error();
  // Deliberately without the program's X error policy: the wake-up path alone is under test.
  EXPECT_EXIT(
      {
        setenv("DISPLAY", x.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        std::unique_ptr<VideoDriver> video = open_video();
        SteadyClock clock;
        ui::Application app(*video, clock);
        app.title = "Wake test";
        ui::Form main(app, "main");
        main.SetFormBounds({0, 0, 320, 240});
        app.SetMainForm(&main);
        main.Show();

        std::atomic<bool> done{false};
        std::atomic<int> ran{0};
        // Posts all the time; every few posts one of them closes whatever box is up.
        std::thread poster([&] {
          for (unsigned n = 0; !done; ++n) {
            if (n % 7 == 0) {
              app.Post([&app] {
                if (ui::Form* box = app.top_modal()) box->SetModalResult(ui::ModalResult::kOk);
              });
            } else {
              app.Post([&ran] { ++ran; });
            }
            std::this_thread::sleep_for(std::chrono::microseconds(n % 5 == 0 ? 300 : 20));
          }
        });
        for (int i = 0; i < kBoxes; ++i) {
          ui::MessageRequest request;
          request.caption = "Wake test";
          request.text = "Box " + std::to_string(i);
          app.ShowMessage(request);
        }
        done = true;
        poster.join();
        // The loop still answers after the last box.
        std::atomic<bool> answered{false};
        app.Post([&answered] { answered = true; });
        for (int i = 0; i < 100 && !answered; ++i) app.ProcessOne();
        std::_Exit(answered && ran > 0 ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(VideoWakeTest, X11WindowsWakeWhileMessageBoxesOpenAndClose) {
  PostFromAnotherThreadWhileMessageBoxesOpenAndClose([] { return std::make_unique<X11Video>(); });
}

TEST(VideoWakeTest, SdlWindowsWakeWhileMessageBoxesOpenAndClose) {
  PostFromAnotherThreadWhileMessageBoxesOpenAndClose([] { return std::make_unique<SdlVideo>(); });
}

}  // namespace
}  // namespace vonkel::platform
