/*
 * Each call is logged first and then changes a plain flag, unless a preset such as has_panels or
 * lock_taken_by_other blocks the effect.
 */
#include "support/doubles/fake_desktop.h"

namespace vonkel::platform {

void FakeDesktop::HidePanels() {
  calls.push_back("HidePanels");
  // Without panels the flag keeps its value, though the call is still in the log.
  if (has_panels) panels_visible = false;
}

void FakeDesktop::RestorePanels() {
  calls.push_back("RestorePanels");
  panels_visible = true;
}

void FakeDesktop::SwapMouseButtons() {
  calls.push_back("SwapMouseButtons");
  buttons_swapped = true;
}

void FakeDesktop::RestoreMouseButtons() {
  calls.push_back("RestoreMouseButtons");
  buttons_swapped = false;
}

void FakeDesktop::GrabHotKey() {
  calls.push_back("GrabHotKey");
  if (!hotkey_held_by_other) hotkey_grabbed = true;
}

void FakeDesktop::ReleaseHotKey() {
  calls.push_back("ReleaseHotKey");
  hotkey_grabbed = false;
}

bool FakeInstanceGuard::AcquireLock(const std::string& program_file_name) {
  calls.push_back("AcquireLock(" + program_file_name + ")");
  lock_name = program_file_name;
  // The name is recorded even when the lock is refused; lock_held alone tells whether it was
  // obtained.
  if (lock_taken_by_other) return false;
  lock_held = true;
  return true;
}

void FakeInstanceGuard::BringForward(const std::string& window_title) {
  calls.push_back("BringForward(" + window_title + ")");
  brought_forward_title = window_title;
}

}  // namespace vonkel::platform
