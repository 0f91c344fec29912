// The desktop take-over against real X servers that the tests start themselves.

#include "platform/x11/x11_desktop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "live/support/live_session_test.h"
#include "live/support/x_session.h"
#include "platform/x11/xrandr_display.h"

namespace vonkel::platform {
namespace {

using live::HexWindowId;
using live::LiveSessionTest;
using live::XSession;
using live::XSessionOptions;

// Nothing listens on this display number.
constexpr const char* kNoServer = ":9999";

// openbox with a tint2 panel along the bottom.
class PanelTest : public LiveSessionTest {
 protected:
  void SetUp() override {
    StartSession({.window_manager = true, .panel = true},
                 {"Xvfb", "openbox", "tint2", "xprop", "xwininfo", "xdotool"});
  }
};

// A bare server: pointer mapping and key grabs need no window manager.
class BareServerTest : public LiveSessionTest {
 protected:
  void SetUp() override { StartSession({}, {"Xvfb", "xmodmap", "xdotool"}); }
};

// openbox, so that a witness client can be given the keyboard focus.
class HotKeyTest : public LiveSessionTest {
 protected:
  void SetUp() override {
    StartSession({.window_manager = true}, {"Xvfb", "openbox", "xev", "xprop", "xdotool"});
  }

  // Starts xev as the focused client; it prints every key event that reaches it.
  pid_t StartFocusedWitness() {
    pid_t witness = session().Start({"xev", "-name", "key-witness", "-event", "keyboard"});
    std::optional<unsigned long> window;
    EXPECT_TRUE(XSession::WaitUntil([&] {
      window = session().ClientTitled("key-witness");
      return window.has_value();
    }));
    if (window) {
      EXPECT_TRUE(Run({"xdotool", "windowactivate", "--sync", HexWindowId(*window)}));
    }
    return witness;
  }

  // The Z key presses (either case) the witness has printed so far; xev separates events
  // with an empty line.
  int WitnessZPresses(pid_t witness) {
    std::string output = session().OutputOf(witness) + "\n\n";
    int presses = 0;
    for (std::size_t start = 0, end; (end = output.find("\n\n", start)) != std::string::npos;
         start = end + 2) {
      std::string event = output.substr(start, end - start);
      bool key_press = event.find("KeyPress event") != std::string::npos;
      bool z = event.find("(keysym 0x7a, z)") != std::string::npos ||
               event.find("(keysym 0x5a, Z)") != std::string::npos;
      if (key_press && z) ++presses;
    }
    return presses;
  }
};

TEST(X11DesktopWithoutServerTest, EveryOperationDoesNothing) {
  X11Desktop desktop(kNoServer);
  EXPECT_FALSE(desktop.connected());
  desktop.HidePanels();
  desktop.RestorePanels();
  desktop.SwapMouseButtons();
  desktop.RestoreMouseButtons();
  desktop.GrabHotKey();
  EXPECT_FALSE(desktop.hot_key_held());
  desktop.ReleaseHotKey();
}

TEST_F(PanelTest, PanelIsHiddenAndShownAgain) {
  X11Desktop desktop(session().display());
  ASSERT_TRUE(desktop.connected());
  std::vector<unsigned long> docks = session().DockWindows();
  ASSERT_EQ(docks.size(), 1u);
  unsigned long panel = docks.front();

  desktop.RestorePanels();
  EXPECT_TRUE(session().IsViewable(panel)) << "nothing hidden, nothing to restore";

  desktop.HidePanels();
  EXPECT_TRUE(XSession::WaitUntil([&] { return !session().IsViewable(panel); }));
  EXPECT_TRUE(session().DockWindows().empty());

  desktop.RestorePanels();
  EXPECT_TRUE(XSession::WaitUntil([&] { return session().IsViewable(panel); }));
  EXPECT_TRUE(XSession::WaitUntil([&] { return session().DockWindows() == docks; }));
}

TEST_F(PanelTest, PanelThatMapsItselfAgainIsHiddenAgain) {
  X11Desktop desktop(session().display());
  std::vector<unsigned long> docks = session().DockWindows();
  ASSERT_EQ(docks.size(), 1u);
  unsigned long panel = docks.front();

  desktop.HidePanels();
  ASSERT_TRUE(XSession::WaitUntil([&] { return !session().IsViewable(panel); }));
  // What the panel itself does after a display-mode change: it is hidden again by itself.
  ASSERT_TRUE(Run({"xdotool", "windowmap", HexWindowId(panel)}));
  EXPECT_TRUE(XSession::WaitUntil([&] { return !session().IsViewable(panel); }));

  desktop.RestorePanels();
  EXPECT_TRUE(XSession::WaitUntil([&] { return session().IsViewable(panel); }));
}

// The panel windows of tint2, mapped or not.
std::vector<unsigned long> PanelWindows(XSession& session) {
  std::vector<unsigned long> windows;
  std::stringstream ids(session.Run({"xdotool", "search", "--class", "tint2"}).output);
  for (unsigned long id; ids >> id;) windows.push_back(id);
  return windows;
}

TEST_F(PanelTest, PanelWindowThatCameUpNewIsHiddenTooAndShownAtTheEnd) {
  X11Desktop desktop(session().display());
  std::vector<unsigned long> docks = session().DockWindows();
  ASSERT_EQ(docks.size(), 1u);
  unsigned long first_panel = docks.front();
  desktop.HidePanels();
  ASSERT_TRUE(XSession::WaitUntil([&] { return !session().IsViewable(first_panel); }));

  // A new panel window while the panels are hidden, as after a display-mode change.
  session().Start({"tint2", "-c", session().panel_config()});
  unsigned long new_panel = 0;
  ASSERT_TRUE(XSession::WaitUntil([&] {
    for (unsigned long window : PanelWindows(session())) {
      if (window != first_panel && !session().Property(window, "_NET_WM_WINDOW_TYPE").empty() &&
          session().Property(window, "_NET_WM_WINDOW_TYPE").find("DOCK") != std::string::npos) {
        new_panel = window;
      }
    }
    return new_panel != 0;
  }));
  // Give the new panel time to map itself; it must not stay in sight.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_TRUE(XSession::WaitUntil([&] { return !session().IsViewable(new_panel); }));
  EXPECT_TRUE(session().DockWindows().empty());

  desktop.RestorePanels();
  EXPECT_TRUE(XSession::WaitUntil(
      [&] { return session().IsViewable(first_panel) && session().IsViewable(new_panel); }));
}

// A desktop that notes what it tells the record, and whether the one panel was still up each
// time.
struct ToldDesktop {
  explicit ToldDesktop(XSession& session)
      : desktop(session.display()),
        docks(session.DockWindows()),
        panel(docks.empty() ? 0 : docks.front()) {
    desktop.set_before_change([this, &session](DesktopChange change) {
      changes.push_back(change);
      panel_viewable.push_back(panel != 0 && session.IsViewable(panel));
    });
  }
  X11Desktop desktop;
  const std::vector<unsigned long> docks;
  // The session's one panel (0 without one).
  const unsigned long panel;
  std::vector<DesktopChange> changes;
  std::vector<bool> panel_viewable;
};

TEST_F(PanelTest, DeferredTakeOverWaitsForTakeOverNowAndIsRecordedBeforeItIsMade) {
  ToldDesktop told(session());
  ASSERT_EQ(told.docks.size(), 1u);
  X11Desktop& desktop = told.desktop;
  const unsigned long panel = told.panel;

  desktop.DeferTakeOver();
  desktop.GrabHotKey();
  desktop.HidePanels();
  EXPECT_FALSE(desktop.hot_key_held());
  EXPECT_TRUE(told.changes.empty());
  EXPECT_TRUE(session().IsViewable(panel));
  EXPECT_EQ(session().DockWindows(), told.docks);

  desktop.TakeOverNow();
  EXPECT_TRUE(desktop.hot_key_held());
  EXPECT_EQ(told.changes, std::vector<DesktopChange>{DesktopChange::kPanelsHidden});
  EXPECT_EQ(told.panel_viewable, std::vector<bool>{true}) << "recorded before it is made";
  EXPECT_TRUE(XSession::WaitUntil([&] { return !session().IsViewable(panel); }));

  desktop.RestorePanels();
  EXPECT_TRUE(XSession::WaitUntil([&] { return session().IsViewable(panel); }));
}

TEST_F(PanelTest, DeferredTakeOverUndoneBeforeItIsMadeIsNeverMade) {
  ToldDesktop told(session());
  ASSERT_EQ(told.docks.size(), 1u);
  X11Desktop& desktop = told.desktop;
  const unsigned long panel = told.panel;

  desktop.DeferTakeOver();
  desktop.GrabHotKey();
  desktop.HidePanels();
  desktop.ReleaseHotKey();
  desktop.RestorePanels();
  desktop.TakeOverNow();
  EXPECT_FALSE(desktop.hot_key_held());
  EXPECT_TRUE(told.changes.empty());
  EXPECT_EQ(session().DockWindows(), told.docks);
  EXPECT_TRUE(session().IsViewable(panel));
}

TEST_F(PanelTest, ButtonsSwappedWhileTheTakeOverWaitsComeAfterIt) {
  ToldDesktop told(session());
  ASSERT_EQ(told.docks.size(), 1u);
  X11Desktop& desktop = told.desktop;
  const unsigned long panel = told.panel;

  desktop.DeferTakeOver();
  desktop.GrabHotKey();
  desktop.HidePanels();
  desktop.SwapMouseButtons();
  EXPECT_TRUE(desktop.hot_key_held());
  EXPECT_EQ(told.changes, (std::vector<DesktopChange>{DesktopChange::kPanelsHidden,
                                                      DesktopChange::kButtonsSwapped}));
  EXPECT_TRUE(XSession::WaitUntil([&] { return !session().IsViewable(panel); }));

  desktop.RestoreMouseButtons();
  desktop.RestorePanels();
  EXPECT_TRUE(XSession::WaitUntil([&] { return session().IsViewable(panel); }));
}

// Xorg's dummy driver switches modes for real; tint2 maps its panel again after each switch.
class SwitchingScreenPanelTest : public LiveSessionTest {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "Xorg with the dummy driver needs root";
    StartSession({.window_manager = true, .panel = true, .dummy_xorg = true},
                 {"Xorg", "openbox", "tint2", "xprop", "xwininfo", "xdotool"});
  }
};

TEST_F(SwitchingScreenPanelTest, HiddenPanelsStayHiddenAcrossDisplayModeChanges) {
  X11Desktop desktop(session().display());
  XRandrDisplay display(session().display());
  ASSERT_FALSE(PanelWindows(session()).empty());
  desktop.HidePanels();
  auto none_in_sight = [&] {
    for (unsigned long window : PanelWindows(session())) {
      if (session().IsViewable(window)) return false;
    }
    return true;
  };
  ASSERT_TRUE(XSession::WaitUntil(none_in_sight));

  // Nobody tells the desktop of the switch: it keeps the panels hidden by itself.
  for (const auto& [width, height] : {std::pair{800u, 600u}, std::pair{1024u, 768u}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    std::optional<DisplayModeRecord> mode;
    for (const DisplayModeRecord& offered : display.Modes()) {
      if (offered.width == width && offered.height == height) mode = offered;
    }
    ASSERT_TRUE(mode.has_value());
    ASSERT_EQ(display.Apply(*mode), DisplayChange::kSwitched);
    // Time for the panel to answer the switch by showing itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(XSession::WaitUntil(none_in_sight));
  }

  desktop.RestorePanels();
  EXPECT_TRUE(XSession::WaitUntil([&] { return !none_in_sight(); }));
}

// The identity mapping of `length` buttons, with primary and secondary exchanged when asked.
std::vector<int> ButtonMapping(std::size_t length, bool swapped) {
  std::vector<int> mapping(length);
  std::iota(mapping.begin(), mapping.end(), 1);
  if (swapped) std::swap(mapping[0], mapping[2]);
  return mapping;
}

std::string XmodmapPointerExpression(const std::vector<int>& mapping) {
  std::ostringstream expression;
  expression << "pointer =";
  for (int code : mapping) expression << ' ' << code;
  return expression.str();
}

TEST_F(BareServerTest, ButtonsAreSwappedAndRestoredForTheWholeServer) {
  std::size_t length = session().PointerMapping().size();
  ASSERT_GE(length, 3u);
  std::vector<int> scroll_reversed = ButtonMapping(length, false);
  std::swap(scroll_reversed[3], scroll_reversed[4]);
  struct Case {
    const char* name;
    std::vector<int> before;
    bool swapped;
  };
  const Case cases[] = {
      {"normal, swap", ButtonMapping(length, false), true},
      {"swapped, swap", ButtonMapping(length, true), true},
      {"swapped, restore", ButtonMapping(length, true), false},
      {"normal, restore", ButtonMapping(length, false), false},
      {"wheel reversed, swap", scroll_reversed, true},
      {"wheel reversed, restore", scroll_reversed, false},
  };
  X11Desktop desktop(session().display());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Run({"xmodmap", "-e", XmodmapPointerExpression(c.before)}));
    ASSERT_EQ(session().PointerMapping(), c.before);
    c.swapped ? desktop.SwapMouseButtons() : desktop.RestoreMouseButtons();
    // Only the primary and secondary buttons change; the others keep the user's meaning.
    std::vector<int> expected = c.before;
    expected[0] = c.swapped ? 3 : 1;
    expected[2] = c.swapped ? 1 : 3;
    EXPECT_EQ(session().PointerMapping(), expected);
  }
}

TEST_F(BareServerTest, SwapWaitsForAButtonToBeLetGo) {
  std::size_t length = session().PointerMapping().size();
  X11Desktop desktop(session().display());
  ASSERT_TRUE(Run({"xdotool", "mousedown", "1"}));
  std::thread swapper([&] { desktop.SwapMouseButtons(); });
  EXPECT_TRUE(Run({"xdotool", "mouseup", "1"}));
  swapper.join();
  EXPECT_EQ(session().PointerMapping(), ButtonMapping(length, true));
}

TEST_F(BareServerTest, SwapGivesUpWithoutHarmWhileAButtonStaysDown) {
  std::size_t length = session().PointerMapping().size();
  X11Desktop desktop(session().display());
  ASSERT_TRUE(Run({"xdotool", "mousedown", "1"}));
  desktop.SwapMouseButtons();
  EXPECT_EQ(session().PointerMapping(), ButtonMapping(length, false));
  ASSERT_TRUE(Run({"xdotool", "mouseup", "1"}));
  desktop.SwapMouseButtons();
  EXPECT_EQ(session().PointerMapping(), ButtonMapping(length, true));
}

TEST_F(HotKeyTest, HotKeyNeverReachesTheFocusedClientWhateverLocksAreOn) {
  pid_t witness = StartFocusedWitness();
  X11Desktop desktop(session().display());
  desktop.GrabHotKey();
  ASSERT_TRUE(desktop.hot_key_held());

  const std::vector<std::vector<std::string>> lock_keys = {
      {}, {"Caps_Lock"}, {"Num_Lock"}, {"Caps_Lock", "Num_Lock"}};
  int swallowed = 0;
  for (const std::vector<std::string>& locks : lock_keys) {
    SCOPED_TRACE(testing::PrintToString(locks));
    for (const std::string& lock : locks) ASSERT_TRUE(Run({"xdotool", "key", lock}));
    ASSERT_TRUE(Run({"xdotool", "key", "ctrl+alt+z"}));
    ++swallowed;
    EXPECT_TRUE(XSession::WaitUntil([&] { return desktop.hot_key_presses() == swallowed; }));
    for (const std::string& lock : locks) ASSERT_TRUE(Run({"xdotool", "key", lock}));
  }

  // Events reach the witness in order: once this plain z has arrived, any combination that got
  // through before it would have too.
  ASSERT_TRUE(Run({"xdotool", "key", "z"}));
  ASSERT_TRUE(XSession::WaitUntil([&] { return WitnessZPresses(witness) >= 1; }));
  EXPECT_EQ(WitnessZPresses(witness), 1) << session().OutputOf(witness);
  EXPECT_EQ(desktop.hot_key_presses(), swallowed);
}

TEST_F(HotKeyTest, ReleasedHotKeyReachesClientsAgain) {
  pid_t witness = StartFocusedWitness();
  X11Desktop desktop(session().display());
  desktop.GrabHotKey();
  ASSERT_TRUE(desktop.hot_key_held());
  desktop.ReleaseHotKey();
  EXPECT_FALSE(desktop.hot_key_held());

  ASSERT_TRUE(Run({"xdotool", "key", "ctrl+alt+z"}));
  EXPECT_TRUE(XSession::WaitUntil([&] { return WitnessZPresses(witness) == 1; }))
      << session().OutputOf(witness);
}

TEST_F(HotKeyTest, GrabRefusedBecauseAnotherClientHoldsTheKeyIsIgnored) {
  X11Desktop holder(session().display());
  holder.GrabHotKey();
  ASSERT_TRUE(holder.hot_key_held());

  // Xlib's default handler would end the process here.
  X11Desktop latecomer(session().display());
  latecomer.GrabHotKey();
  EXPECT_FALSE(latecomer.hot_key_held());

  ASSERT_TRUE(Run({"xdotool", "key", "ctrl+alt+z"}));
  EXPECT_TRUE(XSession::WaitUntil([&] { return holder.hot_key_presses() == 1; }));

  // Giving up a refused grab must not take the key from its holder.
  latecomer.ReleaseHotKey();
  ASSERT_TRUE(Run({"xdotool", "key", "ctrl+alt+z"}));
  EXPECT_TRUE(XSession::WaitUntil([&] { return holder.hot_key_presses() == 2; }));
  EXPECT_EQ(latecomer.hot_key_presses(), 0);
}

}  // namespace
}  // namespace vonkel::platform
