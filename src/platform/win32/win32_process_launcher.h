#pragma once
// Starts programs through the shell (ShellExecuteExA) and watches them through their process
// handles, never waiting: a child's state is asked with GetExitCodeProcess.

#include <map>
#include <optional>

#include "platform/process.h"

namespace vonkel::platform {

class Win32ProcessLauncher : public ProcessLauncher {
 public:
  Win32ProcessLauncher() = default;
  // Closes the handles of children still running; the children run on.
  ~Win32ProcessLauncher() override;
  Win32ProcessLauncher(const Win32ProcessLauncher&) = delete;
  Win32ProcessLauncher& operator=(const Win32ProcessLauncher&) = delete;

  // The program is given WindowsCommandLine(arguments) as its argument text.
  StartResult Start(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& working_folder) override;
  // GetExitCodeProcess; STILL_ACTIVE (259) means running unless the process has in fact ended
  // with that code.
  ProcessState Poll(ProcessHandle handle) override;
  // The exit code of a child that Poll has seen end; empty while it runs or when unknown.
  std::optional<unsigned long> ExitCode(ProcessHandle handle) const;

 private:
  // Process handles (HANDLE) of the children still watched, by the handle given out.
  std::map<ProcessHandle, void*> running_;
  // Children seen to end, with their exit codes (empty: started with no process to watch).
  std::map<ProcessHandle, std::optional<unsigned long>> ended_;
  ProcessHandle next_handle_ = 1;
};

}  // namespace vonkel::platform
