// The teacher's exit key on a real X server: held for two seconds (the server repeating the
// key meanwhile) it ends the menu with status 10; pressed briefly it does nothing.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/x_session.h"

namespace vonkel::live {
namespace {

constexpr const char* kTitle = "Vonkel Gr 0-1";

TEST(MenuTeacherExitTest, HeldCombinationEndsTheMenuWithStatusTenABriefOneDoesNot) {
  const std::string missing = XSession::MissingPrograms({"Xvfb", "openbox", "xdotool"});
  if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
  XSession x({.window_manager = true});
  ASSERT_TRUE(x.running()) << x.error();

  std::atomic<int> after_brief_press{-1};
  std::thread keys([&] {
    const std::string xdotool = "DISPLAY=" + x.display() + " timeout 30 xdotool ";
    // Waits for the window, then presses the combination for half a second.
    std::system((xdotool + "search --sync --name '" + kTitle +
                 "' >/dev/null sleep 1.5 keydown ctrl+alt+t sleep 0.5 keyup ctrl+alt+t")
                    .c_str());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    after_brief_press =
        std::system((xdotool + "search --name '" + kTitle + "' >/dev/null").c_str()) == 0;
    std::system((xdotool + "keydown ctrl+alt+t sleep 3 keyup ctrl+alt+t").c_str());
  });
  const CommandResult menu = x.Run({VONKEL_EXE}, std::chrono::seconds(60));
  keys.join();
  EXPECT_EQ(after_brief_press, 1) << "the menu was still there after a brief press";
  EXPECT_EQ(menu.exit_code, 10);
  EXPECT_FALSE(x.ClientTitled(kTitle).has_value());
}

}  // namespace
}  // namespace vonkel::live
