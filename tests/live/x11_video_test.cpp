// The windows on a real X server: pictures that reach the screen, keys and typed text, and what
// the window manager asks of the windows.

// GoogleTest and the session come before Xlib, whose macros (None, IsViewable) would rename
// parts of them.
// clang-format off
#include <gtest/gtest.h>
#include "live/support/live_session_test.h"
#include "live/support/x_session.h"
#include "platform/x11/x11_video.h"
// clang-format on

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/scoped_environment.h"

namespace vonkel::platform {
namespace {

using live::XSession;
using live::XSessionOptions;

// --- What X input means, without a server ---

TEST(X11InputTest, KeysymsBecomeTheKeysTheProgramLooksAt) {
  const struct {
    KeySym keysym;
    Key key;
  } cases[] = {
      {XK_BackSpace, Key::kBackspace},
      {XK_Tab, Key::kTab},
      {XK_ISO_Left_Tab, Key::kTab},
      {XK_Return, Key::kEnter},
      {XK_KP_Enter, Key::kEnter},
      {XK_Escape, Key::kEscape},
      {XK_space, Key::kSpace},
      {XK_Delete, Key::kDelete},
      {XK_Left, Key::kLeft},
      {XK_Right, Key::kRight},
      {XK_F4, Key::kF4},
      {XK_a, Key::kA},
      {XK_z, Key::kZ},
      {XK_Q, Key::kQ},
      {XK_0, Key::kDigit0},
      {XK_9, Key::kDigit9},
      {XK_F5, Key::kNone},
      {XK_ecircumflex, Key::kNone},
      {XK_dead_circumflex, Key::kNone},
      {XK_Shift_L, Key::kNone},
      {XK_KP_1, Key::kNone},
      {NoSymbol, Key::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyOfKeysym(c.keysym), c.key) << XKeysymToString(c.keysym);
  }
}

TEST(X11InputTest, ModifiersAreShiftCtrlAndAltOnly) {
  EXPECT_EQ(ModifiersOfState(0), 0u);
  EXPECT_EQ(ModifiersOfState(ShiftMask | ControlMask | Mod1Mask),
            unsigned{kModShift | kModCtrl | kModAlt});
  // Caps Lock, Num Lock (Mod2) and the Windows key (Mod4) are no modifiers to the program.
  EXPECT_EQ(ModifiersOfState(LockMask | Mod2Mask | Mod4Mask | ControlMask), unsigned{kModCtrl});
}

TEST(X11InputTest, InputMethodTextBecomesCharactersWithoutControls) {
  const struct {
    const char* label;
    std::string utf8;
    std::u32string typed;
  } cases[] = {
      {"letter", "a", U"a"},
      {"e circumflex", "\xC3\xAA", U"\u00EA"},
      {"composed word", "Zo\xC3\xAB", U"Zo\u00EB"},
      {"euro sign", "\xE2\x82\xAC", U"\u20AC"},
      {"emoji", "\xF0\x9F\x98\x80", U"\U0001F600"},
      {"beyond the code page kept for the window layer", "\xD0\x96", U"\u0416"},
      {"space", " ", U" "},
      {"backspace", "\b", U""},
      {"enter", "\r", U""},
      {"escape", "\x1B", U""},
      {"tab", "\t", U""},
      {"ctrl+a", "\x01", U""},
      {"delete", "\x7F", U""},
      {"nul inside", std::string("a\0b", 3), U"ab"},
      {"cut short", "a\xC3", U"a"},
      {"stray continuation", "\x80z", U"z"},
      {"overlong", "\xC0\xAFx", U"x"},
      {"surrogate", "\xED\xA0\x80y", U"y"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80w", U"w"},
  };
  for (const auto& c : cases) EXPECT_EQ(TypedCharactersOfUtf8(c.utf8), c.typed) << c.label;
}

TEST(X11InputTest, Latin1TextBecomesCharactersWithoutControls) {
  const struct {
    const char* label;
    std::string latin1;
    std::u32string typed;
  } cases[] = {
      {"letters", "Zo", U"Zo"},
      {"e diaeresis", "\xEB", U"\u00EB"},
      {"y diaeresis, the last byte", "\xFF", U"\u00FF"},
      {"no-break space", "\xA0", U"\u00A0"},
      {"controls", "\b\r\x1B\t\x7F", U""},
      {"nul", std::string("\0", 1), U""},
  };
  for (const auto& c : cases) EXPECT_EQ(TypedCharactersOfLatin1(c.latin1), c.typed) << c.label;
}

TEST(X11InputTest, OnlyQuickNearPressesOfOneButtonMakeADoubleClick) {
  const struct {
    const char* what;
    int button;
    Time time;
    int x, y;
    int clicks;
  } presses[] = {
      {"first", 1, 1000, 10, 10, 1},
      {"soon after, near", 1, 1300, 20, 15, 2},
      {"third in the row", 1, 1600, 20, 15, 3},
      {"too late", 1, 2200, 20, 15, 1},
      {"other button", 3, 2300, 20, 15, 1},
      {"first button again", 1, 2400, 20, 15, 1},
      {"too far", 1, 2500, 60, 15, 1},
      {"near the far one", 1, 2600, 65, 20, 2},
      {"server time wrapped", 1, 5, 65, 20, 1},
  };
  ClickCounter counter;
  for (const auto& p : presses) {
    EXPECT_EQ(counter.Press(p.button, p.time, p.x, p.y), p.clicks) << p.what;
  }
}

// --- On a server ---

// A picture whose every pixel differs from its neighbours.
std::vector<std::uint32_t> Pattern(int width, int height, std::uint32_t seed) {
  std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = 0xFF000000u | ((static_cast<std::uint32_t>(i) * 2654435761u + seed) & 0xFFFFFF);
  }
  return pixels;
}

class X11VideoTest : public live::LiveSessionTest {
 protected:
  // From SetUp: the session, the windows on it and a second client that looks at the screen.
  void StartWithVideo(XSessionOptions options, const std::vector<std::string>& programs) {
    StartSession(options, programs);
    if (IsSkipped() || HasFatalFailure()) return;
    video_ = std::make_unique<X11Video>(session().display());
    looker_ = XOpenDisplay(session().display().c_str());
    ASSERT_NE(looker_, nullptr);
  }

  void TearDown() override {
    if (looker_ != nullptr) XCloseDisplay(looker_);
    video_.reset();
  }

  // The events that arrive within `time`, or until `enough` of them did.
  std::vector<Event> EventsWithin(std::chrono::milliseconds time, size_t enough = 1000) {
    std::vector<Event> events;
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (events.size() < enough) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      Event event;
      if (video_->WaitEvent(event, static_cast<int>(left.count()))) events.push_back(event);
    }
    return events;
  }

  // The screen's pixel at (x, y), as 0xRRGGBB, read by another client.
  std::uint32_t ScreenPixel(int x, int y) {
    XSync(video_->connection(), False);
    XImage* image = XGetImage(looker_, DefaultRootWindow(looker_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0xDEADBEEF;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    const Visual* visual = DefaultVisual(looker_, DefaultScreen(looker_));
    XDestroyImage(image);
    // Back to 8 bits a channel, from however many the screen has.
    const auto channel = [pixel](unsigned long mask) -> std::uint32_t {
      const int shift = __builtin_ctzl(mask);
      const int bits = __builtin_popcountl(mask);
      const auto value = static_cast<std::uint32_t>((pixel & mask) >> shift);
      return (value << (8 - bits)) & 0xFF;
    };
    return channel(visual->red_mask) << 16 | channel(visual->green_mask) << 8 |
           channel(visual->blue_mask);
  }

  bool Viewable(WindowId window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(looker_, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
  }

  // Shows a window at the screen's top left corner and waits until it is exposed.
  WindowId ShownWindow(const std::string& title, PixelRect bounds) {
    const WindowId window = video_->CreateWindow(title, bounds);
    video_->Show(window, true);
    EventsWithin(std::chrono::milliseconds(500));
    return window;
  }

  // The input method composes by the rules of a locale that is on every Debian system.
  testing::ScopedEnvironment locale_{"LC_ALL", "C.UTF-8"};
  std::unique_ptr<X11Video> video_;
  ::Display* looker_ = nullptr;
};

// A bare Xvfb at 24 bits.
class BareServerVideoTest : public X11VideoTest {
 protected:
  void SetUp() override { StartWithVideo({}, {"Xvfb", "xdotool"}); }
};

// Xvfb at 16 bits, as in the old 16-bit colour modes.
class SixteenBitVideoTest : public X11VideoTest {
 protected:
  void SetUp() override { StartWithVideo({.depth = 16}, {"Xvfb"}); }
};

// openbox, which maps, focuses, minimises and closes windows.
class ManagedVideoTest : public X11VideoTest {
 protected:
  void SetUp() override {
    StartWithVideo({.window_manager = true}, {"Xvfb", "openbox", "xdotool", "xprop", "setxkbmap"});
  }
};

TEST_F(BareServerVideoTest, PresentedPartsReachTheScreenAndNothingElseChanges) {
  constexpr int kWidth = 80, kHeight = 60;
  const WindowId window = ShownWindow("Pictures", {0, 0, kWidth, kHeight});
  std::vector<std::uint32_t> first = Pattern(kWidth, kHeight, 1);
  const PixelRect whole{0, 0, kWidth, kHeight};
  video_->Present(window, {kWidth, kHeight, first.data()}, {&whole, 1});
  for (const auto& [x, y] : {std::pair{0, 0}, {79, 0}, {0, 59}, {79, 59}, {33, 21}}) {
    EXPECT_EQ(ScreenPixel(x, y), first[static_cast<size_t>(y * kWidth + x)] & 0xFFFFFF)
        << x << "," << y;
  }

  // Only the part named goes to the screen; a part reaching past the picture is cut to it.
  std::vector<std::uint32_t> second = Pattern(kWidth, kHeight, 99);
  const PixelRect parts[] = {{10, 10, 5, 5}, {70, 50, 40, 40}};
  video_->Present(window, {kWidth, kHeight, second.data()}, parts);
  EXPECT_EQ(ScreenPixel(12, 12), second[12 * kWidth + 12] & 0xFFFFFF);
  EXPECT_EQ(ScreenPixel(79, 59), second[59 * kWidth + 79] & 0xFFFFFF);
  EXPECT_EQ(ScreenPixel(16, 12), first[12 * kWidth + 16] & 0xFFFFFF);
  EXPECT_EQ(ScreenPixel(69, 55), first[55 * kWidth + 69] & 0xFFFFFF);
}

TEST_F(SixteenBitVideoTest, SixteenBitScreenShowsThePictureInItsNearestColours) {
  ASSERT_EQ(DefaultDepth(looker_, DefaultScreen(looker_)), 16);
  const WindowId window = ShownWindow("Pictures", {0, 0, 5, 1});
  // Five bits of red and blue, six of green: the lower bits of a colour are dropped.
  const std::uint32_t colours[] = {0xFFF80000, 0xFF00FC00, 0xFF0000F8, 0xFFF8FCF8, 0xFF123456};
  const std::uint32_t shown[] = {0xF80000, 0x00FC00, 0x0000F8, 0xF8FCF8, 0x103450};
  const PixelRect whole{0, 0, 5, 1};
  video_->Present(window, {5, 1, colours}, {&whole, 1});
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(ScreenPixel(x, 0), shown[x]) << x;
  }
}

TEST_F(ManagedVideoTest, FirstPictureGivenWhileTheWindowManagerMapsTheWindowReachesTheScreen) {
  constexpr int kWidth = 120, kHeight = 90;
  const WindowId window = video_->CreateWindow("First picture", {0, 0, kWidth, kHeight});
  video_->Show(window, true);
  // At once, as the menu paints its first screen: the window manager has not mapped it yet.
  std::vector<std::uint32_t> first = Pattern(kWidth, kHeight, 7);
  const PixelRect whole{0, 0, kWidth, kHeight};
  video_->Present(window, {kWidth, kHeight, first.data()}, {&whole, 1});
  ASSERT_TRUE(Viewable(window));
  for (const auto& [x, y] : {std::pair{0, 0}, {119, 0}, {0, 89}, {119, 89}, {61, 45}}) {
    EXPECT_EQ(ScreenPixel(x, y), first[static_cast<size_t>(y * kWidth + x)] & 0xFFFFFF)
        << x << "," << y;
  }
  // Later pictures go straight to the window, only the parts named.
  std::vector<std::uint32_t> second = Pattern(kWidth, kHeight, 8);
  const PixelRect part{30, 20, 10, 10};
  video_->Present(window, {kWidth, kHeight, second.data()}, {&part, 1});
  EXPECT_EQ(ScreenPixel(35, 25), second[25 * kWidth + 35] & 0xFFFFFF);
  EXPECT_EQ(ScreenPixel(45, 25), first[25 * kWidth + 45] & 0xFFFFFF);
}

TEST_F(ManagedVideoTest, OnlyTheNamedPartsOfAFirstPictureAreDrawn) {
  constexpr int kWidth = 60, kHeight = 40;
  const WindowId window = video_->CreateWindow("First parts", {0, 0, kWidth, kHeight});
  std::vector<std::uint32_t> whole_picture(kWidth * kHeight, 0xFF204060);
  video_->Show(window, true);
  const PixelRect whole{0, 0, kWidth, kHeight};
  video_->Present(window, {kWidth, kHeight, whole_picture.data()}, {&whole, 1});
  video_->Show(window, false);
  // Shown again: the first picture after the map names one part.
  video_->Show(window, true);
  std::vector<std::uint32_t> next(kWidth * kHeight, 0xFFC08020);
  const PixelRect part{0, 0, 20, 10};
  video_->Present(window, {kWidth, kHeight, next.data()}, {&part, 1});
  ASSERT_TRUE(Viewable(window));
  EXPECT_EQ(ScreenPixel(5, 5), 0xC08020u);
  EXPECT_NE(ScreenPixel(30, 30), 0xC08020u);
}

TEST_F(ManagedVideoTest, WindowSaysItsTitleProcessAndThatItWantsNoFrame) {
  const WindowId window = ShownWindow("Vonkel \xC3\xAA", {40, 30, 200, 100});
  ASSERT_TRUE(XSession::WaitUntil([&] {
    return session().ClientTitled("Vonkel \xC3\xAA") == static_cast<unsigned long>(window);
  }));
  EXPECT_NE(session().Property(window, "_NET_WM_PID").find(std::to_string(getpid())),
            std::string::npos);
  // No frame: the window manager leaves the window where the program put it.
  Window child = 0;
  int x = -1, y = -1;
  XTranslateCoordinates(looker_, window, DefaultRootWindow(looker_), 0, 0, &x, &y, &child);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 30);
  video_->SetTitle(window, "Another");
  EXPECT_TRUE(XSession::WaitUntil(
      [&] { return session().ClientTitled("Another") == static_cast<unsigned long>(window); }));
}

TEST_F(ManagedVideoTest, OlderToolsFindTheTitleClassAndMachineInTheIcccmProperties) {
  const WindowId window = ShownWindow("Zo\xC3\xAB se kieslys", {0, 0, 200, 100});
  const auto x_window = static_cast<Window>(window);
  XSync(video_->connection(), False);
  XTextProperty name{};
  ASSERT_NE(XGetWMName(looker_, x_window, &name), 0);
  EXPECT_EQ(name.encoding, XA_STRING) << "Latin-1 text goes as it is";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name.value), name.nitems), "Zo\xEB se kieslys");
  XFree(name.value);

  // A title Latin-1 cannot hold still reaches WM_NAME, in an encoding that can.
  video_->SetTitle(window, "\xCE\xA9 menu");
  XSync(video_->connection(), False);
  ASSERT_NE(XGetWMName(looker_, x_window, &name), 0);
  EXPECT_NE(name.encoding, XA_STRING);
  char** list = nullptr;
  int count = 0;
  ASSERT_EQ(Xutf8TextPropertyToTextList(looker_, &name, &list, &count), Success);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(list[0], "\xCE\xA9 menu");
  XFreeStringList(list);
  XFree(name.value);

  XClassHint class_hint{};
  ASSERT_NE(XGetClassHint(looker_, x_window, &class_hint), 0);
  EXPECT_STREQ(class_hint.res_name, "vonkel");
  EXPECT_STREQ(class_hint.res_class, "Vonkel");
  XFree(class_hint.res_name);
  XFree(class_hint.res_class);
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  XTextProperty machine{};
  ASSERT_NE(XGetWMClientMachine(looker_, x_window, &machine), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(machine.value), machine.nitems), host)
      << "_NET_WM_PID counts on this machine only";
  XFree(machine.value);
}

TEST_F(ManagedVideoTest, KeysArriveAsKeysAndTextWithDeadKeysComposed) {
  // A layout with dead keys, as Afrikaans keyboards have.
  ASSERT_TRUE(Run({"setxkbmap", "-layout", "us", "-variant", "intl"}));
  const WindowId window = ShownWindow("Keys", {0, 0, 200, 100});
  video_->Raise(window);
  ASSERT_TRUE(Run({"xdotool", "search", "--name", "^Keys$", "windowfocus", "--sync"}));
  ASSERT_TRUE(Run({"xdotool", "type", "--delay", "20", "Zo"}));
  ASSERT_TRUE(Run({"xdotool", "key", "--delay", "20", "dead_circumflex", "e", "BackSpace", "ctrl+a",
                   "Return"}));
  std::u32string text;
  std::vector<Key> keys;
  std::vector<Key> released;
  bool ctrl_released_after_a = false;
  for (const Event& event : EventsWithin(std::chrono::seconds(2))) {
    EXPECT_EQ(event.window, window);
    if (event.type == EventType::kTextInput) text += event.text;
    if (event.type == EventType::kKeyDown) keys.push_back(event.key);
    if (event.type == EventType::kKeyDown && event.key == Key::kA) {
      EXPECT_EQ(event.modifiers, unsigned{kModCtrl});
    }
    // The keys of the composed character, whose presses the input method took, are let go
    // too; the others are let go as they were pressed.
    if (event.type == EventType::kKeyUp && event.key != Key::kNone && event.key != Key::kDigit6 &&
        event.key != Key::kE) {
      released.push_back(event.key);
    }
    // The release of Ctrl itself, after Ctrl+A: no key the program names, and Ctrl no longer
    // held.
    if (event.type == EventType::kKeyUp && event.key == Key::kNone && !keys.empty() &&
        keys.back() == Key::kA) {
      ctrl_released_after_a = (event.modifiers & kModCtrl) == 0;
    }
  }
  EXPECT_EQ(text, U"Zo\u00EA");
  // The letter of a composed character comes from the input method, as text only.
  EXPECT_EQ(keys, (std::vector<Key>{Key::kZ, Key::kO, Key::kBackspace, Key::kA, Key::kEnter}));
  EXPECT_EQ(released, keys) << "every key is let go again";
  EXPECT_TRUE(ctrl_released_after_a);
}

TEST_F(ManagedVideoTest, AWindowMadeBeforeTheInputMethodOpensComposesDeadKeysOnceItIs) {
  ASSERT_TRUE(Run({"setxkbmap", "-layout", "us", "-variant", "intl"}));
  video_ = std::make_unique<X11Video>(session().display(), X11Video::InputMethod::kOpenLater);
  const WindowId window = ShownWindow("Later", {0, 0, 200, 100});
  video_->OpenInputMethod();
  video_->Raise(window);
  ASSERT_TRUE(Run({"xdotool", "search", "--name", "^Later$", "windowfocus", "--sync"}));
  ASSERT_TRUE(Run({"xdotool", "key", "--delay", "20", "dead_diaeresis", "e", "o"}));
  std::u32string text;
  for (const Event& event : EventsWithin(std::chrono::seconds(2))) {
    if (event.type == EventType::kTextInput) text += event.text;
  }
  EXPECT_EQ(text, U"\u00EBo");
}

TEST_F(ManagedVideoTest, TheWindowManagersCloseMinimiseAndRestoreAreHeard) {
  const WindowId window = ShownWindow("Lifecycle", {0, 0, 200, 100});

  // What the window manager sends when its close button is used.
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(looker_, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(looker_, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(looker_, window, False, NoEventMask, &close);
  XFlush(looker_);
  std::vector<Event> events = EventsWithin(std::chrono::seconds(2), 1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, EventType::kCloseRequest);

  video_->Minimize(window);
  events = EventsWithin(std::chrono::seconds(2), 1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, EventType::kMinimized);
  EXPECT_TRUE(XSession::WaitUntil([&] { return video_->IsMinimized(window); }));

  video_->Restore(window);
  bool restored = false;
  for (const Event& event : EventsWithin(std::chrono::seconds(2))) {
    restored |= event.type == EventType::kRestored;
    if (restored) break;
  }
  EXPECT_TRUE(restored);
  EXPECT_TRUE(XSession::WaitUntil([&] { return !video_->IsMinimized(window); }));
  EXPECT_TRUE(Viewable(window));

  // Hidden by the program itself: no minimising is reported.
  video_->Show(window, false);
  for (const Event& event : EventsWithin(std::chrono::milliseconds(300))) {
    EXPECT_NE(event.type, EventType::kMinimized);
  }
  EXPECT_FALSE(Viewable(window));
}

TEST_F(BareServerVideoTest, EventsOfADestroyedWindowAreNotHandedOut) {
  const WindowId window = ShownWindow("Gone", {0, 0, 100, 100});
  ASSERT_TRUE(Run({"xdotool", "mousemove", "50", "50", "click", "1"}));
  XSync(video_->connection(), False);
  video_->DestroyWindow(window);
  for (const Event& event : EventsWithin(std::chrono::milliseconds(300))) {
    EXPECT_NE(event.window, window);
  }
}

}  // namespace
}  // namespace vonkel::platform
