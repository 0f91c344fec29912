#include "platform/win32/win32_display.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/win32/windows_headers.h"

namespace vonkel::platform {
namespace {

// A top-level window that notes the WM_DISPLAYCHANGE messages it receives.
class DisplayChangeListener {
 public:
  // Registering the class again in a later test fails because the name is taken, and the window is
  // then made from the class already registered. The window has no parent and is never shown;
  // being top-level is enough to receive broadcast messages.
  DisplayChangeListener() {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = &Procedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "VonkelDisplayChangeListener";
    RegisterClassA(&window_class);
    window_ = CreateWindowExA(0, window_class.lpszClassName, "listener", WS_POPUP, 0, 0, 1, 1,
                              nullptr, nullptr, window_class.hInstance, nullptr);
    // Set after creation, so messages that arrive during CreateWindowExA find a null pointer,
    // which Procedure checks before it records anything.
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~DisplayChangeListener() { DestroyWindow(window_); }

  // True when our announcement, with its fixed values, came by. The system may send its
  // own, with the new mode's values, as well.
  bool Announced() const {
    for (const auto& [wparam, lparam] : received) {
      if (wparam == kDisplayChangeWParam && lparam == kDisplayChangeLParam) return true;
    }
    return false;
  }

  // Message parameters in order of arrival, kept as they came so that Announced can tell our fixed
  // values from those of the system.
  std::vector<std::pair<WPARAM, LPARAM>> received;

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<DisplayChangeListener*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (message == WM_DISPLAYCHANGE && self != nullptr) self->received.emplace_back(wparam, lparam);
    return DefWindowProcA(hwnd, message, wparam, lparam);
  }

  HWND window_ = nullptr;
};

TEST(Win32DisplayTest, ChangeResultsMeanWhatHappened) {
  const struct {
    LONG result;
    DisplayChange change;
  } cases[] = {
      {DISP_CHANGE_SUCCESSFUL, DisplayChange::kSwitched},
      {DISP_CHANGE_BADMODE, DisplayChange::kRefused},
      // Stored, but shown only after a restart: not shown now.
      {DISP_CHANGE_RESTART, DisplayChange::kFailed},
      {DISP_CHANGE_FAILED, DisplayChange::kFailed},
      {DISP_CHANGE_BADFLAGS, DisplayChange::kFailed},
      {DISP_CHANGE_BADPARAM, DisplayChange::kFailed},
      {DISP_CHANGE_NOTUPDATED, DisplayChange::kFailed},
      {DISP_CHANGE_BADDUALVIEW, DisplayChange::kFailed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayChangeFromResult(c.result), c.change) << "result " << c.result;
  }
}

TEST(Win32DisplayTest, CurrentValuesAreTheScreens) {
  const DisplayValues values = Win32Display().CurrentValues();
  EXPECT_EQ(values.width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(values.height, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_GE(values.bits, 8);
}

TEST(Win32DisplayTest, ModesAreListedAndTheCurrentOneIsAmongThem) {
  Win32Display display;
  const std::vector<DisplayModeRecord> modes = display.Modes();
  ASSERT_FALSE(modes.empty());
  const std::optional<DisplayModeRecord> current = display.CurrentMode();
  ASSERT_TRUE(current.has_value());
  const DisplayValues values = display.CurrentValues();
  EXPECT_EQ(static_cast<std::int32_t>(current->width), values.width);
  EXPECT_EQ(static_cast<std::int32_t>(current->height), values.height);
  EXPECT_EQ(static_cast<std::int32_t>(current->bits), values.bits);
  EXPECT_EQ(current->orientation, 0);  // the primary display sits at the left edge
  bool listed = false;
  // The records are compared by size and colour depth, not as a whole, because the identity of the
  // current mode differs from those in the list.
  for (const DisplayModeRecord& mode : modes) {
    listed |= mode.width == current->width && mode.height == current->height &&
              mode.bits == current->bits;
  }
  EXPECT_TRUE(listed);
}

TEST(Win32DisplayTest, EveryRecordKeepsItsOwnIdentity) {
  Win32Display display;
  const std::vector<DisplayModeRecord> modes = display.Modes();
  const std::optional<DisplayModeRecord> current = display.CurrentMode();
  ASSERT_TRUE(current.has_value());
  // The record for the current mode must not share its backend_id with a listed one, even where
  // both describe the same size and depth.
  for (const DisplayModeRecord& mode : modes) EXPECT_NE(mode.backend_id, current->backend_id);
}

TEST(Win32DisplayTest, ApplyingTheListedModeInUseSwitchesAndTellsEveryWindow) {
  DisplayChangeListener listener;
  Win32Display display;
  const DisplayValues values = display.CurrentValues();
  std::optional<DisplayModeRecord> in_use;
  for (const DisplayModeRecord& mode : display.Modes()) {
    if (static_cast<std::int32_t>(mode.width) == values.width &&
        static_cast<std::int32_t>(mode.height) == values.height &&
        static_cast<std::int32_t>(mode.bits) == values.bits) {
      in_use = mode;
    }
  }
  ASSERT_TRUE(in_use.has_value());
  EXPECT_EQ(display.Apply(*in_use), DisplayChange::kSwitched);
  EXPECT_TRUE(listener.Announced());
  EXPECT_EQ(display.CurrentValues().width, values.width);
}

TEST(Win32DisplayTest, AnImpossibleModeIsRefusedAndStillAnnounced) {
  DisplayChangeListener listener;
  Win32Display display;
  DisplayModeRecord impossible;
  impossible.width = 12345;
  impossible.height = 678;
  impossible.bits = 32;
  impossible.backend_id = 999999;  // never handed out
  EXPECT_EQ(display.Apply(impossible), DisplayChange::kRefused);
  EXPECT_TRUE(listener.Announced());
  EXPECT_EQ(display.CurrentValues().width, GetSystemMetrics(SM_CXSCREEN));
}

}  // namespace
}  // namespace vonkel::platform
