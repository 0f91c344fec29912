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

TEST(StallGroupTest, AfterOneCallStallsTheGroupsNextThereAreGivenUpAtOnceUntilItEnds) {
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
      milliseconds(1), group, std::make_shared<CallPlace>("/share/package/"));
  ASSERT_EQ(first, WatchedEnd::kStalled);
  EXPECT_TRUE(group->Hung("/share/package"));

  // However long it would be given, a call of the group there or below is not even started.
  std::atomic<bool> ran{false};
  for (const char* held_back :
       {"/share/package", "/share/package/", "/share/package/Music/a.mid"}) {
    EXPECT_EQ(RunWatchedCall([&ran](const Progress&) { ran = true; }, hours(1), group,
                             std::make_shared<CallPlace>(held_back)),
              WatchedEnd::kStalled)
        << held_back;
    EXPECT_FALSE(ran.load()) << held_back;
  }
  // Calls elsewhere, and calls outside the group, are not held back.
  for (const char* elsewhere : {"/share/packages/a.mid", "/share/", "/home/documents/"}) {
    EXPECT_EQ(RunWatchedCall([&ran](const Progress&) { ran = true; }, hours(1), group,
                             std::make_shared<CallPlace>(elsewhere)),
              WatchedEnd::kFinished)
        << elsewhere;
    EXPECT_TRUE(ran.exchange(false)) << elsewhere;
  }
  EXPECT_EQ(RunWatchedCall([&ran](const Progress&) { ran = true; }, hours(1)),
            WatchedEnd::kFinished);
  EXPECT_TRUE(ran.exchange(false));

  release.set_value();
  stalled_call_ended.wait();
  // The group is free once the stalled call's thread has reported its end.
  while (group->Hung("/share/package")) std::this_thread::yield();
  EXPECT_EQ(RunWatchedCall([&ran](const Progress&) { ran = true; }, hours(1), group,
                           std::make_shared<CallPlace>("/share/package/Music/a.mid")),
            WatchedEnd::kFinished);
  EXPECT_TRUE(ran.load());
}

TEST(StallGroupTest, AStallAnywhereInOneStorageHoldsBackAllOfIt) {
  static StallGroup* const group = new StallGroup;
  group->TreatAsOneStorage("/share/package/");
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto ended = std::make_shared<std::promise<void>>();
  std::future<void> stalled_call_ended = ended->get_future();
  ASSERT_EQ(
      RunWatchedCall(
          [released, ended](const Progress&) {
            released.wait();
            ended->set_value();
          },
          milliseconds(1), group, std::make_shared<CallPlace>("/share/package/fxsounds/door.wav")),
      WatchedEnd::kStalled);
  EXPECT_TRUE(group->Hung("/share/package/Sounds-afr/m1.wav"));
  EXPECT_TRUE(group->Hung("/share/package"));
  EXPECT_FALSE(group->Hung("/share/documents/"));
  release.set_value();
  stalled_call_ended.wait();
  while (group->Hung("/share/package")) std::this_thread::yield();
}

}  // namespace
}  // namespace vonkel::platform
