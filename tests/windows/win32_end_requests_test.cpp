/*
 * Checks how requests from the system to end the program are passed on. Console events are fed
 * straight into OnControlEvent, whose result says whether the program took charge of them, and
 * session messages are sent to a real window.
 */
#include "platform/win32/win32_end_requests.h"

#include <gtest/gtest.h>

#include "platform/win32/win32_video.h"
#include "platform/win32/windows_headers.h"

namespace vonkel::platform {
namespace {

TEST(Win32EndRequestsTest, EveryConsoleEventAsksToClose) {
  Win32EndRequests requests;
  int asked = 0;
  requests.SetHandler([&asked] { ++asked; });
  EXPECT_TRUE(requests.OnControlEvent(CTRL_C_EVENT));
  EXPECT_TRUE(requests.OnControlEvent(CTRL_BREAK_EVENT));
  requests.Finished();  // the events that end the process wait for this
  EXPECT_TRUE(requests.OnControlEvent(CTRL_CLOSE_EVENT));
  EXPECT_TRUE(requests.OnControlEvent(CTRL_LOGOFF_EVENT));
  EXPECT_TRUE(requests.OnControlEvent(CTRL_SHUTDOWN_EVENT));
  EXPECT_EQ(asked, 5);
}

TEST(Win32EndRequestsTest, WithoutAHandlerTheSystemDecides) {
  Win32EndRequests requests;
  EXPECT_FALSE(requests.OnControlEvent(CTRL_C_EVENT));
  requests.SetHandler([] {});
  // A null handler takes the earlier one away, so the event is again reported as not handled.
  requests.SetHandler(nullptr);
  EXPECT_FALSE(requests.OnControlEvent(CTRL_CLOSE_EVENT));
}

TEST(Win32SessionEndTest, EndOfSessionIsPassedOnFromTheWindow) {
  Win32Video video;
  const WindowId window = video.CreateWindow("Vonkel session test", {0, 0, 40, 30});
  HWND hwnd = static_cast<HWND>(video.NativeWindow(window));
  std::vector<bool> calls;
  // The flag separates the question (false) from the actual end (true). Three messages give two
  // calls, since a called-off end is not passed on.
  video.on_session_end = [&calls](bool ending_now) { calls.push_back(ending_now); };
  EXPECT_EQ(SendMessageA(hwnd, WM_QUERYENDSESSION, 0, 0), TRUE);  // ending is never refused
  SendMessageA(hwnd, WM_ENDSESSION, FALSE, 0);                    // called off: nothing to do
  SendMessageA(hwnd, WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(calls, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace vonkel::platform
