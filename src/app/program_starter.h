#pragma once
// The program starter of the menu: starts one program at a time without waiting for it and
// reports its start, a failure to start, and its end, all on the user-interface thread.

#include <functional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "ui/timer.h"

namespace vonkel::ui {
class Application;
}

namespace vonkel::app {

class ProgramStarter {
 public:
  // How often a running child is asked whether it has ended.
  static constexpr int kCheckIntervalMs = 500;

  ProgramStarter(ui::Application& app, platform::ProcessLauncher& launcher);
  // Stops watching; a child still running is left to run (the launcher reaps it).
  ~ProgramStarter() = default;
  ProgramStarter(const ProgramStarter&) = delete;
  ProgramStarter& operator=(const ProgramStarter&) = delete;

  // Fired from inside Start after a successful start.
  std::function<void()> on_started;
  // Fired from inside Start, with the system's reason, when the program cannot start.
  std::function<void(const std::string& error)> on_start_failed;
  // Fired once, from the check after the child has ended or when it cannot be asked about.
  std::function<void()> on_ended;

  // Starts the program file `program` (letter case does not matter; a relative path names a
  // file in this program's current folder) with `arguments` (platform::ProcessLauncher::Start)
  // in `working_folder` (letter case does not matter; empty: this program's current folder)
  // and returns at once; true when it started. While a child is watched a further call starts
  // nothing and fires nothing.
  bool Start(const std::string& program, const std::vector<std::string>& arguments = {},
             const std::string& working_folder = {});
  bool watching() const { return check_timer_.enabled(); }

 private:
  void CheckChild();

  platform::ProcessLauncher& launcher_;
  ui::Timer check_timer_;
  platform::ProcessHandle child_ = platform::kNoProcess;
};

}  // namespace vonkel::app
