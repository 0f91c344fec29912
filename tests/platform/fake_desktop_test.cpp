// The fakes keep the promises of the desktop interface, so headless tests that rely on them
// see what a real desktop would do.

#include "support/doubles/fake_desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vonkel::platform {
namespace {

// Hiding changes the state only where panels exist, while restoring leaves them visible in both
// cases.
TEST(FakeDesktopTest, PanelsAreHiddenOnlyWhereThereAreAny) {
  struct Case {
    const char* name;
    bool has_panels;
    bool visible_after_hiding;
  };
  const Case cases[] = {
      {"with panels", true, false},
      {"without panels: nothing to hide", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDesktop fake;
    fake.has_panels = c.has_panels;
    // The calls go through the interface, as the program makes them; the results are read from the
    // fake's own fields.
    Desktop& desktop = fake;
    desktop.HidePanels();
    EXPECT_EQ(fake.panels_visible, c.visible_after_hiding);
    desktop.RestorePanels();
    EXPECT_TRUE(fake.panels_visible);
    // Both calls are recorded even when there was nothing to hide.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"HidePanels", "RestorePanels"}));
  }
}

TEST(FakeDesktopTest, HotKeyHeldByAnotherProgramIsNotGrabbed) {
  for (bool held_by_other : {false, true}) {
    SCOPED_TRACE(held_by_other ? "held by another program" : "free");
    FakeDesktop fake;
    fake.hotkey_held_by_other = held_by_other;
    fake.GrabHotKey();
    EXPECT_EQ(fake.hotkey_grabbed, !held_by_other);
    // Releasing is also tried for a key that was never grabbed, and must leave it ungrabbed.
    fake.ReleaseHotKey();
    EXPECT_FALSE(fake.hotkey_grabbed);
  }
}

// A refused lock must not be marked as held, and the calls are recorded in order with their
// arguments, so tests can check what a second copy did.
TEST(FakeInstanceGuardTest, SecondCopyIsRefusedAndBringsTheFirstForward) {
  FakeInstanceGuard guard;
  guard.lock_taken_by_other = true;
  InstanceGuard& instance = guard;
  EXPECT_FALSE(instance.AcquireLock("vonkel"));
  EXPECT_FALSE(guard.lock_held);
  instance.BringForward("Vonkel Gr 0-1");
  EXPECT_EQ(guard.brought_forward_title, "Vonkel Gr 0-1");
  EXPECT_EQ(guard.calls,
            (std::vector<std::string>{"AcquireLock(vonkel)", "BringForward(Vonkel Gr 0-1)"}));
}

}  // namespace
}  // namespace vonkel::platform
