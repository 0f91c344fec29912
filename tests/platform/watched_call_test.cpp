#include "platform/watched_call.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace vonkel::platform {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

TEST(StallGroupTest, AfterOneCallStallsTheGroupsNextAreGivenUpAtOnceUntilItEnds) {
  // Lives as long as the program, as a group must: the stalled call reports to it at its end.
  static StallGroup* const group = new StallGroup;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> ended;
  std::future<void> stalled_call_ended = ended.get_future();
  const WatchedEnd first = RunWatchedCall(
      [released, ended = std::make_shared<std::promise<void>>(std::move(ended))](const Progress&) {
        released.wait();
        ended->set_value();
      },
      milliseconds(1), group);
  ASSERT_EQ(first, WatchedEnd::kStalled);
  EXPECT_TRUE(group->hung());

  // However long it would be given, a call of the group is not even started meanwhile.
  std::atomic<bool> ran{false};
  EXPECT_EQ(RunWatchedCall([&ran](const Progress&) { ran = true; }, hours(1), group),
            WatchedEnd::kStalled);
  EXPECT_FALSE(ran.load());
  // Calls outside the group are not held back.
  EXPECT_EQ(RunWatchedCall([&ran](const Progress&) { ran = true; }, hours(1)),
            WatchedEnd::kFinished);
  EXPECT_TRUE(ran.exchange(false));

  release.set_value();
  stalled_call_ended.wait();
  // The group is free once the stalled call's thread has reported its end.
  while (group->hung()) std::this_thread::yield();
  EXPECT_EQ(RunWatchedCall([&ran](const Progress&) { ran = true; }, hours(1), group),
            WatchedEnd::kFinished);
  EXPECT_TRUE(ran.load());
}

}  // namespace
}  // namespace vonkel::platform
