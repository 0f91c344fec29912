#include "platform/win32/win32_video.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/win32/win32_cursor.h"
#include "platform/win32/windows_headers.h"

namespace vonkel::platform {
namespace {

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kYellow = 0xFFFFFF00;

// 0xAARRGGBB as GetPixel reports it: 0x00BBGGRR.
COLORREF AsColorRef(std::uint32_t argb) {
  // The macro puts red in the lowest byte, and alpha is dropped: kRed, 0xFFFF0000, becomes
  // 0x000000FF.
  return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

class Win32VideoTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;

  void SetUp() override {
    window_ = video_.CreateWindow("Vonkel video test", {30, 40, kWidth, kHeight});
    video_.Show(window_, true);
    // Showing the window queues events of its own; without this they would be taken for the answer
    // to a test's first message.
    DrainEvents();
  }

  // Looks the handle up each time, so it turns null once the window has been destroyed.
  HWND hwnd() const { return static_cast<HWND>(video_.NativeWindow(window_)); }

  // Everything queued so far, painting included.
  void DrainEvents() {
    Event event;
    while (video_.WaitEvent(event, 0)) {
    }
  }

  // The next event other than a request to paint; false when none came.
  bool NextEvent(Event& event) {
    // At most 50 waits of 100 ms, about 5 seconds. A paint request uses up one attempt, so an
    // endless run of them cannot hang the test.
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (video_.WaitEvent(event, 100) && event.type != EventType::kExposed) return true;
    }
    return false;
  }

  // Returns the first event that is not a paint request, so the queue must hold nothing older. On
  // failure the test is marked as failed and a default event is returned.
  Event Post(UINT message, WPARAM wparam, LPARAM lparam) {
    PostMessageA(hwnd(), message, wparam, lparam);
    Event event;
    EXPECT_TRUE(NextEvent(event)) << "no event for message " << message;
    return event;
  }

  // Coordinates count from the client area's corner, as the picture's do. It reads what is on the
  // window, not what was last handed to Present.
  COLORREF ScreenPixel(int x, int y) {
    HDC dc = GetDC(hwnd());
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(hwnd(), dc);
    return colour;
  }

  // Four quadrants: red, green / blue, white.
  static std::vector<std::uint32_t> Quadrants() {
    std::vector<std::uint32_t> pixels(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // With 64 by 48 pixels the right half starts at x = 32 and the lower half at y = 24.
        const bool right = x >= kWidth / 2, lower = y >= kHeight / 2;
        // Rows follow each other from the top with no padding, so the pixel at (2, 1) has index 1
        // * 64 + 2 = 66.
        pixels[y * kWidth + x] = lower ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
      }
    }
    return pixels;
  }

  void PresentAll(const std::vector<std::uint32_t>& pixels) {
    // One rectangle over the whole picture, passed as a span of length 1.
    const PixelRect all{0, 0, kWidth, kHeight};
    video_.Present(window_, {kWidth, kHeight, pixels.data()}, std::span(&all, 1));
  }

  Win32Video video_;
  WindowId window_ = 0;
};

TEST_F(Win32VideoTest, WindowIsABorderlessPopupOfTheGivenBounds) {
  ASSERT_NE(hwnd(), nullptr);
  RECT client, outer;
  GetClientRect(hwnd(), &client);
  GetWindowRect(hwnd(), &outer);
  EXPECT_EQ(client.right, kWidth);
  EXPECT_EQ(client.bottom, kHeight);
  EXPECT_EQ(outer.left, 30);
  EXPECT_EQ(outer.top, 40);
  EXPECT_EQ(outer.right - outer.left, kWidth);  // no frame around the client area
  EXPECT_TRUE(IsWindowVisible(hwnd()));
  char title[64] = {};
  GetWindowTextA(hwnd(), title, sizeof title);
  EXPECT_STREQ(title, "Vonkel video test");
}

TEST_F(Win32VideoTest, PresentedPictureReachesTheScreen) {
  PresentAll(Quadrants());
  EXPECT_EQ(ScreenPixel(2, 2), AsColorRef(kRed));
  EXPECT_EQ(ScreenPixel(kWidth - 3, 2), AsColorRef(kGreen));
  EXPECT_EQ(ScreenPixel(2, kHeight - 3), AsColorRef(kBlue));
  EXPECT_EQ(ScreenPixel(kWidth - 3, kHeight - 3), AsColorRef(kWhite));
}

TEST_F(Win32VideoTest, OnlyThePartsGivenAreCopied) {
  std::vector<std::uint32_t> pixels = Quadrants();
  PresentAll(pixels);
  // The whole picture turns yellow, but only a band in the lower half is handed over.
  std::fill(pixels.begin(), pixels.end(), kYellow);
  // Covers x from 8 to 47 and y from 30 to 35. The band crosses the middle at x = 32, so it
  // overwrites both blue and white, and the points checked below lie just inside and outside its
  // edges.
  const PixelRect band{8, 30, 40, 6};
  video_.Present(window_, {kWidth, kHeight, pixels.data()}, std::span(&band, 1));
  EXPECT_EQ(ScreenPixel(10, 32), AsColorRef(kYellow));
  EXPECT_EQ(ScreenPixel(40, 35), AsColorRef(kYellow));
  EXPECT_EQ(ScreenPixel(10, 29), AsColorRef(kBlue));   // just above the band
  EXPECT_EQ(ScreenPixel(10, 36), AsColorRef(kBlue));   // just below it
  EXPECT_EQ(ScreenPixel(50, 32), AsColorRef(kWhite));  // right of it
  EXPECT_EQ(ScreenPixel(2, 2), AsColorRef(kRed));
}

TEST_F(Win32VideoTest, UncoveredWindowRepaintsThePicturePresentedLast) {
  PresentAll(Quadrants());
  HDC dc = GetDC(hwnd());
  RECT all{0, 0, kWidth, kHeight};
  // Painted directly on the window, without the video layer knowing, to stand for a picture
  // damaged by another window.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(hwnd(), dc);
  ASSERT_EQ(ScreenPixel(2, 2), RGB(0, 0, 0));
  // FALSE leaves the background alone, so the red and white found afterwards come from the
  // repaint.
  InvalidateRect(hwnd(), nullptr, FALSE);
  DrainEvents();  // WM_PAINT is handled while waiting
  EXPECT_EQ(ScreenPixel(2, 2), AsColorRef(kRed));
  EXPECT_EQ(ScreenPixel(kWidth - 3, kHeight - 3), AsColorRef(kWhite));
}

TEST_F(Win32VideoTest, ANewWindowAsksToBePainted) {
  const WindowId second = video_.CreateWindow("second", {0, 0, 20, 20});
  video_.Show(second, true);
  Event event;
  bool exposed = false;
  // Reads on until 100 ms pass without an event, since events of the fixture's window may come in
  // between; the window is therefore compared too.
  while (video_.WaitEvent(event, 100))
    exposed |= event.type == EventType::kExposed && event.window == second;
  EXPECT_TRUE(exposed);
}

// A message and the event expected from it. Buttons are numbered 1 left, 2 middle, 3 right, and a
// double click is a press with a click count of 2.
struct PointerCase {
  UINT message;
  EventType type;
  int button;
  int clicks;
};

class Win32VideoPointerTest : public Win32VideoTest,
                              public ::testing::WithParamInterface<PointerCase> {};

TEST_P(Win32VideoPointerTest, ButtonMessageBecomesTheEvent) {
  const PointerCase& c = GetParam();
  const Event event = Post(c.message, 0, MAKELPARAM(12, 34));
  EXPECT_EQ(event.type, c.type);
  EXPECT_EQ(event.window, window_);
  EXPECT_EQ(event.x, 12);
  EXPECT_EQ(event.y, 34);
  EXPECT_EQ(event.button, c.button);
  EXPECT_EQ(event.clicks, c.clicks);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, Win32VideoPointerTest,
    ::testing::Values(PointerCase{WM_LBUTTONDOWN, EventType::kMouseDown, 1, 1},
                      PointerCase{WM_LBUTTONDBLCLK, EventType::kMouseDown, 1, 2},
                      PointerCase{WM_RBUTTONDOWN, EventType::kMouseDown, 3, 1},
                      PointerCase{WM_RBUTTONDBLCLK, EventType::kMouseDown, 3, 2},
                      PointerCase{WM_MBUTTONDOWN, EventType::kMouseDown, 2, 1},
                      PointerCase{WM_LBUTTONUP, EventType::kMouseUp, 1, 1},
                      PointerCase{WM_RBUTTONUP, EventType::kMouseUp, 3, 1},
                      PointerCase{WM_MOUSEMOVE, EventType::kMouseMove, 1, 1}));

TEST_F(Win32VideoTest, PointerLeftOfTheCapturingWindowHasNegativeCoordinates) {
  // Each coordinate travels in 16 bits: -5 is packed as 0xFFFB and must be read back as signed, or
  // it would arrive as 65531.
  const Event event = Post(WM_MOUSEMOVE, 0, MAKELPARAM(-5, -7));
  EXPECT_EQ(event.x, -5);
  EXPECT_EQ(event.y, -7);
}

struct KeyCase {
  UINT message;
  WPARAM virtual_key;
  BYTE held;  // a modifier key held down, or 0
  Key key;
  unsigned modifiers;
};

class Win32VideoKeyTest : public Win32VideoTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Win32VideoKeyTest, KeyMessageBecomesTheKeyEvent) {
  const KeyCase& c = GetParam();
  BYTE keys[256] = {};
  // The high bit, 0x80, marks a key as held down in the keyboard table.
  if (c.held != 0) keys[c.held] = 0x80;
  // A posted message does not change the key state, so modifiers are set here for this thread. The
  // table must stay in place until Post has returned, because the message is translated while
  // waiting; it is cleared afterwards so that the next test starts with no modifier held.
  SetKeyboardState(keys);
  // A key the program does not look at gives no event: the next one is the key of the case.
  PostMessageA(hwnd(), WM_KEYDOWN, VK_F7, 0);
  const Event event = Post(c.message, c.virtual_key, 0);
  BYTE none[256] = {};
  SetKeyboardState(none);
  EXPECT_EQ(event.type, EventType::kKeyDown);
  EXPECT_EQ(event.key, c.key);
  EXPECT_EQ(event.modifiers, c.modifiers);
}

INSTANTIATE_TEST_SUITE_P(Keys, Win32VideoKeyTest,
                         ::testing::Values(KeyCase{WM_KEYDOWN, VK_RETURN, 0, Key::kEnter, 0},
                                           KeyCase{WM_KEYDOWN, VK_BACK, VK_CONTROL, Key::kBackspace,
                                                   kModCtrl},
                                           KeyCase{WM_KEYDOWN, VK_DELETE, 0, Key::kDelete, 0},
                                           KeyCase{WM_KEYDOWN, VK_ESCAPE, 0, Key::kEscape, 0},
                                           KeyCase{WM_KEYDOWN, VK_TAB, 0, Key::kTab, 0},
                                           KeyCase{WM_KEYDOWN, VK_SPACE, 0, Key::kSpace, 0},
                                           KeyCase{WM_KEYDOWN, VK_LEFT, 0, Key::kLeft, 0},
                                           KeyCase{WM_KEYDOWN, VK_RIGHT, 0, Key::kRight, 0},
                                           KeyCase{WM_KEYDOWN, 'A', 0, Key::kA, 0},
                                           KeyCase{WM_KEYDOWN, 'Q', VK_SHIFT, Key::kQ, kModShift},
                                           KeyCase{WM_KEYDOWN, 'Z', 0, Key::kZ, 0},
                                           KeyCase{WM_KEYDOWN, '0', 0, Key::kDigit0, 0},
                                           KeyCase{WM_KEYDOWN, '7', 0, Key::kDigit7, 0},
                                           KeyCase{WM_SYSKEYDOWN, 'Y', VK_MENU, Key::kY, kModAlt}));

struct CharacterCase {
  const char* label;
  std::u16string units;  // one WM_CHAR each
  std::u32string typed;  // the characters of the text events, in order
};

class Win32VideoTextTest : public Win32VideoTest,
                           public ::testing::WithParamInterface<CharacterCase> {};

TEST_P(Win32VideoTextTest, WideCharactersBecomeCodePoints) {
  for (const char16_t unit : GetParam().units) PostMessageW(hwnd(), WM_CHAR, unit, 0);
  // A character the program does not take gives no text: the marker ends the case.
  PostMessageW(hwnd(), WM_CHAR, u'.', 0);
  std::u32string typed;
  Event event;
  while (NextEvent(event)) {
    ASSERT_EQ(event.type, EventType::kTextInput);
    ASSERT_EQ(event.text.size(), 1u);
    if (event.text == U".") break;
    typed += event.text;
  }
  EXPECT_EQ(typed, GetParam().typed);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Win32VideoTextTest,
    ::testing::Values(
        CharacterCase{"letter", u"a", U"a"}, CharacterCase{"space", u" ", U" "},
        CharacterCase{"e acute and diaeresis", u"\u00E9\u00EB", U"\u00E9\u00EB"},
        CharacterCase{"euro sign and S caron", u"\u20AC\u0160", U"\u20AC\u0160"},
        CharacterCase{"beyond the code page, for the window layer", u"\u0416", U"\u0416"},
        CharacterCase{"emoji as a surrogate pair", u"\U0001F600", U"\U0001F600"},
        CharacterCase{"the last code point", u"\U0010FFFF", U"\U0010FFFF"},
        CharacterCase{"control characters come as keys", u"\b\r\x1B\t\x7F", U""},
        CharacterCase{"nul", std::u16string(1, u'\0'), U""},
        CharacterCase{"lone low surrogate", {u'x', char16_t{0xDE00}, u'y'}, U"xy"},
        CharacterCase{"high surrogate without its pair", {char16_t{0xD83D}, u'z'}, U"z"},
        CharacterCase{"two high surrogates, then a low one",
                      {char16_t{0xD83D}, char16_t{0xD83D}, char16_t{0xDE00}},
                      U"\U0001F600"}),
    [](const ::testing::TestParamInfo<CharacterCase>& info) {
      std::string name;
      for (const char c : std::string(info.param.label)) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
          name += c;
        } else if (!name.empty() && name.back() != '_') {
          name += '_';
        }
      }
      return name;
    });

TEST_F(Win32VideoTest, CloseRequestLeavesTheWindowToTheProgram) {
  const Event event = Post(WM_CLOSE, 0, 0);
  EXPECT_EQ(event.type, EventType::kCloseRequest);
  EXPECT_EQ(event.window, window_);
  // The request alone must not destroy the window; that is left to whoever handles the event.
  EXPECT_TRUE(IsWindow(hwnd()));
}

TEST_F(Win32VideoTest, AltF4AsksToClose) {
  PostMessageA(hwnd(), WM_SYSKEYDOWN, VK_F4, 1 << 29);  // bit 29: Alt is down
  Event event;
  bool close_requested = false;
  // Other events may come before the request, so they are passed over until it appears or none
  // follows.
  while (!close_requested && NextEvent(event)) {
    close_requested = event.type == EventType::kCloseRequest;
  }
  EXPECT_TRUE(close_requested);
}

TEST_F(Win32VideoTest, MinimiseAndRestoreAreReported) {
  video_.Minimize(window_);
  Event event;
  // The minimise event must be the first one other than painting, and IsMinimized must agree with
  // it at once.
  ASSERT_TRUE(NextEvent(event));
  EXPECT_EQ(event.type, EventType::kMinimized);
  EXPECT_TRUE(video_.IsMinimized(window_));
  video_.Restore(window_);
  ASSERT_TRUE(NextEvent(event));
  EXPECT_EQ(event.type, EventType::kRestored);
  EXPECT_FALSE(video_.IsMinimized(window_));
}

TEST_F(Win32VideoTest, BoundsAndTitleChange) {
  video_.SetBounds(window_, {5, 6, 70, 50});
  video_.SetTitle(window_, "renamed");
  RECT outer;
  GetWindowRect(hwnd(), &outer);
  EXPECT_EQ(outer.left, 5);
  EXPECT_EQ(outer.top, 6);
  EXPECT_EQ(outer.right - outer.left, 70);
  EXPECT_EQ(outer.bottom - outer.top, 50);
  char title[64] = {};
  GetWindowTextA(hwnd(), title, sizeof title);
  EXPECT_STREQ(title, "renamed");
}

TEST_F(Win32VideoTest, HiddenAndDestroyedWindows) {
  video_.Show(window_, false);
  EXPECT_FALSE(IsWindowVisible(hwnd()));
  // Kept because the lookup by id gives null after destruction, while IsWindow needs the old
  // handle to ask about.
  HWND old = hwnd();
  video_.DestroyWindow(window_);
  EXPECT_FALSE(IsWindow(old));
  EXPECT_EQ(video_.NativeWindow(window_), nullptr);
}

TEST_F(Win32VideoTest, NothingToWaitForRunsOutTheTime) {
  Event event;
  // The fixture has emptied the queue, so both the immediate check and the short wait must end
  // without an event.
  EXPECT_FALSE(video_.WaitEvent(event, 0));
  EXPECT_FALSE(video_.WaitEvent(event, 20));
}

// Should a wake be lost, a close request from this ends the endless wait instead (after ten
// seconds), so that the test fails rather than hangs.
class Watchdog {
 public:
  // stop_ is declared before thread_, so the event exists when the thread begins to wait for it.
  explicit Watchdog(HWND target)
      : stop_(CreateEventA(nullptr, TRUE, FALSE, nullptr)), thread_([this, target] {
          if (WaitForSingleObject(stop_, 10000) == WAIT_TIMEOUT) {
            PostMessageA(target, WM_CLOSE, 0, 0);
          }
        }) {}
  ~Watchdog() {
    // The order matters: the signal ends the wait early, the join makes sure that the thread is
    // done with the handle, and the handle is closed last.
    SetEvent(stop_);
    thread_.join();
    CloseHandle(stop_);
  }

 private:
  HANDLE stop_;
  std::thread thread_;
};

TEST_F(Win32VideoTest, WakeFromAnotherThreadEndsAnEndlessWait) {
  Watchdog watchdog(hwnd());
  std::atomic<bool> woken{false};
  std::thread waker([&] {
    // Gives the main thread time to enter the wait, so that the wake meets a waiting thread; the
    // next test covers a wake that comes first.
    Sleep(50);
    woken = true;
    video_.Wake();
  });
  Event event;
  // A timeout of -1 waits without limit. A wake ends it with false, whereas the watchdog's close
  // request would end it with true and fail the check.
  const bool got_event = video_.WaitEvent(event, -1);
  // Must come before the thread object is destroyed, as a std::thread that is still joinable ends
  // the program.
  waker.join();
  EXPECT_FALSE(got_event);
  EXPECT_TRUE(woken);
}

TEST_F(Win32VideoTest, WakeBeforeTheWaitIsNotLost) {
  Watchdog watchdog(hwnd());
  video_.Wake();
  Event event;
  // The wake came before anyone was waiting, so it has to be remembered until this call.
  EXPECT_FALSE(video_.WaitEvent(event, -1));
}

TEST_F(Win32VideoTest, ScreenBoundsAreTheScreensSize) {
  const PixelRect screen = video_.ScreenBounds();
  EXPECT_EQ(screen.left, 0);
  EXPECT_EQ(screen.top, 0);
  EXPECT_EQ(screen.width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(screen.height, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_GT(screen.width, 0);
}

// A design screen half the screen's size, enlarged: a window over all of it covers the screen
// with the picture smoothed to twice its size, and pointer positions come back halved.
TEST(Win32VideoScaledTest, WindowOverTheDesignScreenFillsTheScreenAndTakesPointersBack) {
  Win32Video video;
  const PixelRect screen = video.ScreenBounds();
  ASSERT_GE(screen.width, 200);
  // A design screen of the screen's shape at half its size, so no bars and an exact factor.
  const int design_width = screen.width / 2, design_height = screen.height / 2;
  ASSERT_TRUE(video.ScaleScreenFrom(design_width, design_height));
  EXPECT_EQ(video.ScreenBounds().width, design_width) << "the window layer sees the design";
  const WindowId window =
      video.CreateWindow("Vonkel scaled test", {0, 0, design_width, design_height});
  video.Show(window, true);
  auto* hwnd = static_cast<HWND>(video.NativeWindow(window));
  RECT outer;
  GetWindowRect(hwnd, &outer);
  EXPECT_EQ(outer.right - outer.left, screen.width);
  EXPECT_EQ(outer.bottom - outer.top, screen.height);

  // Left half red, right half blue.
  std::vector<std::uint32_t> pixels(static_cast<size_t>(design_width) * design_height);
  for (int y = 0; y < design_height; ++y) {
    for (int x = 0; x < design_width; ++x)
      pixels[y * design_width + x] = x < design_width / 2 ? kRed : kBlue;
  }
  const PixelRect all{0, 0, design_width, design_height};
  video.Present(window, {design_width, design_height, pixels.data()}, std::span(&all, 1));
  HDC dc = GetDC(hwnd);
  EXPECT_EQ(GetPixel(dc, 4, 4), AsColorRef(kRed));
  EXPECT_EQ(GetPixel(dc, screen.width / 2 - 8, screen.height - 4), AsColorRef(kRed))
      << "the red half reaches the screen's middle";
  EXPECT_EQ(GetPixel(dc, screen.width / 2 + 8, 4), AsColorRef(kBlue));
  EXPECT_EQ(GetPixel(dc, screen.width - 4, screen.height - 4), AsColorRef(kBlue));
  ReleaseDC(hwnd, dc);

  PostMessageA(hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(101, 61));
  Event event;
  bool got = false;
  for (int attempt = 0; attempt < 50 && !got; ++attempt) {
    got = video.WaitEvent(event, 100) && event.type == EventType::kMouseDown;
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(event.x, 50);
  EXPECT_EQ(event.y, 30);
  video.DestroyWindow(window);
}

TEST(Win32CursorTest, PictureBecomesACursorWithItsHotSpot) {
  // Red at half opacity, so the picture carries real alpha values.
  std::vector<std::uint32_t> pixels(16 * 16, 0x80FF0000);
  auto cursor = static_cast<HCURSOR>(CreateCursorFromPicture({16, 16, pixels.data()}, 10, 1));
  ASSERT_NE(cursor, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  // False tells a cursor from an icon; the hot spot must come back as the x and y passed in, not
  // swapped.
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 10u);
  EXPECT_EQ(info.yHotspot, 1u);
  // GetIconInfo hands out copies of the bitmaps that the caller must delete; the colour one may be
  // missing.
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  DestroyCursor(cursor);
}

TEST(Win32CursorTest, EmptyPictureGivesNoCursor) {
  // A picture without pixels gives null instead of a cursor, and its null pixel pointer must not
  // be read.
  EXPECT_EQ(CreateCursorFromPicture({0, 0, nullptr}, 0, 0), nullptr);
}

}  // namespace
}  // namespace vonkel::platform
