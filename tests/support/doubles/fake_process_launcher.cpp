/*
 * Starts no real process: it hands out handles counting up from 1000 and moves them between a
 * running and an ended set. Poll answers from those sets, and a handle in neither is unknown.
 */
#include "support/doubles/fake_process_launcher.h"

namespace vonkel::platform {

StartResult FakeProcessLauncher::Start(const std::string& path,
                                       const std::vector<std::string>& arguments,
                                       const std::string& working_folder) {
  starts.push_back({path, arguments, working_folder});
  if (auto failure = failures.find(path); failure != failures.end()) {
    return {false, kNoProcess, failure->second};
  }
  // No handle is used up and last_child keeps the child of an earlier start.
  if (starts_give_no_handle) return {true, kNoProcess, {}};
  last_child_ = next_handle_++;
  running_.insert(last_child_);
  return {true, last_child_, {}};
}

ProcessState FakeProcessLauncher::Poll(ProcessHandle handle) {
  polls.push_back(handle);
  if (running_.count(handle) != 0) return ProcessState::kRunning;
  if (ended_.count(handle) != 0) return ProcessState::kEnded;
  return ProcessState::kUnknown;
}

void FakeProcessLauncher::EndChild(ProcessHandle handle) {
  // Only a running child can end, so a lost or never started handle stays unknown.
  if (running_.erase(handle) != 0) ended_.insert(handle);
}

void FakeProcessLauncher::LoseChild(ProcessHandle handle) {
  running_.erase(handle);
  ended_.erase(handle);
}

}  // namespace vonkel::platform
