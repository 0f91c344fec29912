#pragma once
// A launcher for headless tests: records every start, fails the paths a test names, and keeps
// its children running until the test ends them.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/process.h"

namespace vonkel::platform {

class FakeProcessLauncher : public ProcessLauncher {
 public:
  struct StartCall {
    std::string path;
    std::vector<std::string> arguments;
    std::string working_folder;
  };

  StartResult Start(const std::string& path, const std::vector<std::string>& arguments,
                    const std::string& working_folder) override;
  ProcessState Poll(ProcessHandle handle) override;

  // The child ends now; the next Poll finds it ended.
  void EndChild(ProcessHandle handle);
  // From now on the system cannot tell anything about the child.
  void LoseChild(ProcessHandle handle);
  // The handle of the last successful start, or kNoProcess.
  ProcessHandle last_child() const { return last_child_; }
  bool running(ProcessHandle handle) const { return running_.count(handle) != 0; }

  // Preset by tests: a start of one of these paths fails with the given text.
  std::map<std::string, std::string> failures;
  // Preset by tests: starts succeed but give no child to watch.
  bool starts_give_no_handle = false;

  // Every Start, failed ones included, and every Poll, in order.
  std::vector<StartCall> starts;
  std::vector<ProcessHandle> polls;

 private:
  ProcessHandle next_handle_ = 1000;
  ProcessHandle last_child_ = kNoProcess;
  std::set<ProcessHandle> running_;
  std::set<ProcessHandle> ended_;
};

}  // namespace vonkel::platform
