// Many visits in a row: language, name, an activity started and ended, back. Nothing may pile
// up: open files, children, memory.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (its header does not ship with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "support/menu_fixture.h"

namespace vonkel::menu {
namespace {

using testing::MenuFixture;

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// Bytes the program holds on its heap now. Under AddressSanitizer freed memory waits in a
// quarantine, so resident memory says nothing there; the allocator's own count does.
std::size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

class MenuSoakTest : public MenuFixture {
 protected:
  void OneVisit(MenuWindow& menu, int round) {
    const ui::Point arrow = MiddleOf(Named(round % 2 ? "right_arrow" : "left_arrow"));
    h_.video.Click(arrow.x, arrow.y)
        .Wait(10)
        .Key(platform::Key::kDelete)
        .Type("kind" + std::to_string(round % 7));
    h_.video.Key(platform::Key::kEnter).Wait(10);
    const ui::Point tile = MiddleOf(Tile(1 + round % 6));
    h_.video.Click(tile.x, tile.y).Wait(600);
    h_.Run();
    ASSERT_TRUE(menu.view().child_running) << "round " << round;
    launcher_.EndChild(launcher_.last_child());
    h_.Advance(500);
    ASSERT_FALSE(menu.view().child_running) << "round " << round;
    const ui::Point back = MiddleOf(Named("back_button"));
    h_.video.Click(back.x, back.y).Wait(10);
    h_.Run();
    ASSERT_TRUE(Named("sign_panel")->visible()) << "round " << round;
  }
};

TEST_F(MenuSoakTest, TwoHundredVisitsLeaveNothingBehind) {
  AddCue("fxsounds/language.wav");
  AddCue("fxsounds/exit.wav");
  MenuWindow& menu = CreateMenu();
  OpenDoor();
  // The first rounds warm up what is made once (fonts, the register file, caches).
  for (int round = 0; round < 10; ++round) OneVisit(menu, round);
  const int descriptors = OpenDescriptors();
  const std::size_t allocated = AllocatedBytes();
  for (int round = 10; round < 200; ++round) {
    OneVisit(menu, round);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);
  const std::size_t now = AllocatedBytes();
  EXPECT_LT(now > allocated ? now - allocated : 0, 4u << 20) << "the heap grew";
  EXPECT_EQ(launcher_.starts.size(), 200u);
  for (const auto& start : launcher_.starts) EXPECT_FALSE(start.path.empty());
  EXPECT_FALSE(launcher_.running(launcher_.last_child())) << "no child left running";
  EXPECT_EQ(h_.app.top_modal(), nullptr);
}

}  // namespace
}  // namespace vonkel::menu
