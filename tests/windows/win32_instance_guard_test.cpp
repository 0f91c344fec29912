/*
 * Checks that one running copy keeps others out and that a later copy can bring the first one's
 * window forward. The other copy is a real child process, whose exit code gives the answer. Names
 * and titles are made unique so that test programs running side by side do not disturb each other.
 */
#include "platform/win32/win32_instance_guard.h"

#include <gtest/gtest.h>

#include "platform/win32/win32_video.h"
#include "windows/child_roles.h"

namespace vonkel::platform {
namespace {

using testing::kChildNo;
using testing::kChildYes;
using testing::RunChild;
using testing::UniqueName;

TEST(Win32InstanceGuardTest, AnotherProcessIsRefusedWhileTheLockIsHeld) {
  const std::string name = UniqueName("vonkel-lock.exe");
  Win32InstanceGuard guard;
  ASSERT_TRUE(guard.AcquireLock(name));
  EXPECT_EQ(RunChild("--child-try-lock " + name), kChildNo);
}

TEST(Win32InstanceGuardTest, AnotherNameIsFree) {
  Win32InstanceGuard guard;
  ASSERT_TRUE(guard.AcquireLock(UniqueName("vonkel-one.exe")));
  EXPECT_EQ(RunChild("--child-try-lock " + UniqueName("vonkel-other.exe")), kChildYes);
}

TEST(Win32InstanceGuardTest, TheLockEndsWithTheProcessThatHeldIt) {
  const std::string name = UniqueName("vonkel-gone.exe");
  // The child got the lock and has ended by the time its exit code is known, so the name must be
  // free again for this process.
  ASSERT_EQ(RunChild("--child-try-lock " + name), kChildYes);
  Win32InstanceGuard guard;
  EXPECT_TRUE(guard.AcquireLock(name));
  // A second guard is refused within the same process too.
  Win32InstanceGuard second_copy;
  EXPECT_FALSE(second_copy.AcquireLock(name));
}

class BringForwardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = video_.CreateWindow(title_, {20, 20, 120, 90});
    video_.Show(window_, true);
    Drain();
  }
  // Handles what is waiting for the window and returns at once when nothing is left, since the
  // timeout is 0.
  void Drain() {
    Event event;
    while (video_.WaitEvent(event, 0)) {
    }
  }
  HWND hwnd() { return static_cast<HWND>(video_.NativeWindow(window_)); }

  Win32Video video_;
  std::string title_ = UniqueName("Vonkel forward");
  WindowId window_ = 0;
};

TEST_F(BringForwardTest, RestoresTheRunningCopysMinimisedWindow) {
  video_.Minimize(window_);
  Drain();
  ASSERT_TRUE(IsIconic(hwnd()));
  // The title contains a space, so it is quoted to reach the child as one argument.
  EXPECT_EQ(RunChild("--child-bring-forward \"" + title_ + "\""), 0);
  Drain();
  EXPECT_FALSE(IsIconic(hwnd()));
  EXPECT_TRUE(IsWindowVisible(hwnd()));
}

TEST_F(BringForwardTest, AWindowOfAnotherTitleIsLeftAlone) {
  video_.Minimize(window_);
  Drain();
  // The title asked for begins with this window's whole title, so a comparison of beginnings alone
  // would wrongly restore it.
  EXPECT_EQ(RunChild("--child-bring-forward \"" + title_ + " 2\""), 0);
  Drain();
  EXPECT_TRUE(IsIconic(hwnd()));
}

}  // namespace
}  // namespace vonkel::platform
