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
//
// A native program is given the arguments the Windows C runtime reads from their command line
// (see ProcessLauncher::Start). A Windows program (a file that begins with "MZ") is started
// through Wine, in the same folder, with that command line and its working folder in Wine's name
// for it, by a script of Wine's script host that hands it the command line exactly and waits.
// Its start counts as running until that script has ended and no other process of the start
// (one whose environment carries the start's mark) runs, so programs it started itself keep
// the menu away too. Without Wine the start fails, with one line on standard error.

#include <sys/types.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/wine_support.h"
#include "platform/process.h"

namespace vonkel::platform {

class PosixProcessLauncher : public ProcessLauncher {
 public:
  PosixProcessLauncher() = default;
  // Looks for Wine in PATH and then in `usual_wine_places`.
  explicit PosixProcessLauncher(std::vector<std::string> usual_wine_places)
      : usual_wine_places_(std::move(usual_wine_places)) {}
  ~PosixProcessLauncher() override;
  PosixProcessLauncher(const PosixProcessLauncher&) = delete;
  PosixProcessLauncher& operator=(const PosixProcessLauncher&) = delete;

  StartResult Start(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& working_folder) override;
  ProcessState Poll(ProcessHandle handle) override;

 private:
  StartResult Spawn(const std::string& file, const std::vector<std::string>& argv,
                    const std::string& working_folder, char* const* environment);
  StartResult StartThroughWine(const std::string& program,
                               const std::vector<std::string>& arguments,
                               const std::string& working_folder);
  // The script that starts a Windows program, written once into a private folder; empty when
  // it cannot be written.
  std::string ExactStartScript();

  enum class ChildState { kRunning, kEnded, kGone };
  // Asks once without waiting; a child found ended is reaped.
  static ChildState Ask(pid_t pid);
  void SweepEnded();

  // Every child started; true once it has been reaped.
  std::map<pid_t, bool> children_;
  // The mark of each start through Wine, by the process started.
  std::map<pid_t, std::string> wine_marks_;
  std::vector<std::string> usual_wine_places_ = kUsualWinePlaces;
  int starts_through_wine_ = 0;
  std::string script_folder_;
};

}  // namespace vonkel::platform
