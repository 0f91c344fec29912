#pragma once
// Starts programs with posix_spawn and watches them with waitpid(WNOHANG), so nothing ever
// waits for a child and no SIGCHLD handler is needed.
//
// Reaping: every child is reaped by the Poll that sees it end, or by the sweep each Start and
// Poll makes over all children. Children still running when the launcher is destroyed are
// handed to a detached thread that waits for each of them; if the program ends first, they
// are re-parented and reaped by the system. If SIGCHLD is set to be ignored, the system reaps
// them itself and Poll answers kUnknown.
//
// A child gets a clean start: only standard input, output and error are inherited (the rest is
// closed even when a descriptor lacks O_CLOEXEC), no signal is blocked and every signal has
// its default action, whatever this program did with them (e.g. the signal watcher's mask).

#include <sys/types.h>

#include <map>

#include "platform/process.h"

namespace vonkel::platform {

class PosixProcessLauncher : public ProcessLauncher {
 public:
  PosixProcessLauncher() = default;
  ~PosixProcessLauncher() override;
  PosixProcessLauncher(const PosixProcessLauncher&) = delete;
  PosixProcessLauncher& operator=(const PosixProcessLauncher&) = delete;

  StartResult Start(const std::string& path, const std::vector<std::string>& arguments,
                    const std::string& working_folder) override;
  ProcessState Poll(ProcessHandle handle) override;

 private:
  enum class ChildState { kRunning, kEnded, kGone };
  // Asks once without waiting; a child found ended is reaped.
  static ChildState Ask(pid_t pid);
  void SweepEnded();

  // Every child started; true once it has been reaped.
  std::map<pid_t, bool> children_;
};

}  // namespace vonkel::platform
