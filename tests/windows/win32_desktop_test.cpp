#include "platform/win32/win32_desktop.h"

#include <gtest/gtest.h>

#include "windows/child_roles.h"

namespace vonkel::platform {
namespace {

using testing::kChildNo;
using testing::kChildYes;
using testing::RunChild;

// One test for the one system-wide key, so that test programs run side by side do not meet.
TEST(Win32DesktopTest, HotKeyIsHeldForTheWholeDesktopUntilReleased) {
  Win32Desktop desktop;
  desktop.GrabHotKey();
  ASSERT_TRUE(desktop.hot_key_held());
  EXPECT_EQ(RunChild("--child-grab-hot-key"), kChildNo);

  // A second grab is refused, which is no error; its release gives back nothing.
  Win32Desktop second;
  second.GrabHotKey();
  EXPECT_FALSE(second.hot_key_held());
  second.ReleaseHotKey();
  EXPECT_EQ(RunChild("--child-grab-hot-key"), kChildNo);

  desktop.ReleaseHotKey();
  EXPECT_FALSE(desktop.hot_key_held());
  EXPECT_EQ(RunChild("--child-grab-hot-key"), kChildYes);
  second.GrabHotKey();
  EXPECT_TRUE(second.hot_key_held());
}

// Wine keeps the setting and reports it back, but does not really swap the buttons.
TEST(Win32DesktopTest, MouseButtonSwapReadsBackAndIsUndone) {
  const int before = GetSystemMetrics(SM_SWAPBUTTON);
  Win32Desktop desktop;
  desktop.SwapMouseButtons();
  EXPECT_NE(GetSystemMetrics(SM_SWAPBUTTON), 0);
  desktop.RestoreMouseButtons();
  EXPECT_EQ(GetSystemMetrics(SM_SWAPBUTTON), 0);
  SystemParametersInfoA(SPI_SETMOUSEBUTTONSWAP, before != 0 ? 1 : 0, nullptr, 0);
}

TEST(Win32DesktopTest, PanelsAreTheShellsTrayWindow) {
  HWND window = FindWindowA("Shell_TrayWnd", nullptr);
  if (window == nullptr) GTEST_SKIP() << "no taskbar on this desktop (Wine without its shell)";
  const bool was_visible = IsWindowVisible(window) != 0;
  ShowWindow(window, SW_SHOW);

  Win32Desktop desktop;
  desktop.HidePanels();
  EXPECT_FALSE(IsWindowVisible(window));
  // The shell shows it again after a display change; it is hidden once more.
  KeepTaskbarHiddenAcross([&] { ShowWindow(window, SW_SHOW); });
  EXPECT_FALSE(IsWindowVisible(window));
  desktop.RestorePanels();
  EXPECT_TRUE(IsWindowVisible(window));
  // Shown before the change: left shown.
  KeepTaskbarHiddenAcross([] {});
  EXPECT_TRUE(IsWindowVisible(window));
  desktop.RestorePanels();  // nothing hidden: nothing changes
  EXPECT_TRUE(IsWindowVisible(window));

  ShowWindow(window, was_visible ? SW_SHOW : SW_HIDE);
}

}  // namespace
}  // namespace vonkel::platform
