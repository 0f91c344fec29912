#include "support/doubles/fake_desktop.h"

namespace vonkel::platform {
namespace {

const char* BoolText(bool value) {
  return value ? "true" : "false";
}

}  // namespace

TaskbarHandle FakeDesktop::FindTaskbarWindow() {
  calls.push_back("FindTaskbarWindow");
  return has_taskbar ? kTaskbar : 0;
}

void FakeDesktop::ShowTaskbarWindow(TaskbarHandle taskbar, bool visible) {
  calls.push_back("ShowTaskbarWindow(" + std::to_string(taskbar) + "," + BoolText(visible) + ")");
  if (taskbar != 0 && has_taskbar) taskbar_visible = visible;
}

void FakeDesktop::HideTaskbarAgain() {
  calls.push_back("HideTaskbarAgain");
}

void FakeDesktop::SetMouseButtonsSwapped(bool swapped) {
  calls.push_back(std::string("SetMouseButtonsSwapped(") + BoolText(swapped) + ")");
  buttons_swapped = swapped;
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
  if (lock_taken_by_other) return false;
  lock_held = true;
  return true;
}

void FakeInstanceGuard::BringForward(const std::string& window_title) {
  calls.push_back("BringForward(" + window_title + ")");
  brought_forward_title = window_title;
}

}  // namespace vonkel::platform
