#pragma once
// The program starter of the menu: starts one program at a time without waiting for it and
// reports its start, a failure to start, and its end, all on the user-interface thread.

#include <functional>
#include <string>

#include "platform/process.h"
#include "ui/timer.h"

namespace vonkel::ui {
class Application;
}

namespace vonkel::app {

// The argument text as the program at `program` is given it: where the text names `folder`
// (the child's folder, with its closing separator) for the first time, which is the package
// folder's field in the menu's command lines, it names it as that program finds it. The rest
// of the text is left as it is.
std::string ParametersForProgram(platform::ProcessLauncher& launcher, const std::string& program,
                                 const std::string& parameters, const std::string& folder);

class ProgramStarter {
 public:
  // How often a running child is asked whether it has ended.
  static constexpr int kCheckIntervalMs = 500;

  ProgramStarter(ui::Application& app, platform::ProcessLauncher& launcher);
  // Stops watching; a child still running is left to run (the launcher reaps it).
  ~ProgramStarter() = default;
  ProgramStarter(const ProgramStarter&) = delete;
  ProgramStarter& operator=(const ProgramStarter&) = delete;

  // The program's file (letter case does not matter), its argument text (given unchanged on
  // Windows, elsewhere split as the Windows C runtime would), and its working folder (empty:
  // this program's current folder).
  std::string Command;
  std::string Parameters;
  std::string DefaultDir;

  // Fired from inside StartProgram after a successful start.
  std::function<void()> OnAfterStart;
  // Fired from inside StartProgram, with the system's reason, when the program cannot start.
  std::function<void(const std::string& error)> OnError;
  // Fired once, from the check after the child has ended or when it cannot be asked about.
  std::function<void()> OnFinished;

  // Starts the program and returns at once; true when it started. While a child is watched a
  // further call starts nothing and fires nothing.
  bool StartProgram();
  bool watching() const { return check_timer_.enabled(); }

 private:
  void CheckChild();

  platform::ProcessLauncher& launcher_;
  ui::Timer check_timer_;
  platform::ProcessHandle child_ = platform::kNoProcess;
};

}  // namespace vonkel::app
