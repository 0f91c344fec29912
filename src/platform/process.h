#pragma once
// Starting other programs and asking whether they still run. A program is always started
// directly from its file, never through a shell; every child started is reaped in the end.

#include <cstdint>
#include <string>
#include <vector>

namespace vonkel::platform {

// Names one started child; 0 names none.
using ProcessHandle = std::int64_t;
inline constexpr ProcessHandle kNoProcess = 0;

struct StartResult {
  bool ok = false;
  ProcessHandle handle = kNoProcess;  // set when ok
  std::string error;                  // the system's own text when not ok
};

enum class ProcessState {
  kRunning,
  kEnded,    // it ended; asked again, the answer stays the same
  kUnknown,  // no such child, or the system cannot tell
};

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;

  // Starts `path` with `arguments` (the program's own name is not among them) in
  // `working_folder`, or in this program's current folder when that is empty. Does not wait
  // for the child; every reason the system gives for not starting it comes back here.
  virtual StartResult Start(const std::string& path, const std::vector<std::string>& arguments,
                            const std::string& working_folder) = 0;

  // The same start for an argument text `parameters` that `arguments` holds split up. A system
  // that hands a program its command line as one text passes `parameters` on unchanged; the
  // others start the program with `arguments`.
  virtual StartResult StartCommandLine(const std::string& path, const std::string& /*parameters*/,
                                       const std::vector<std::string>& arguments,
                                       const std::string& working_folder) {
    return Start(path, arguments, working_folder);
  }

  // The name under which the program at `path` finds `folder` (given with its closing
  // separator). Most programs use this system's names; a Windows program run through a
  // compatibility layer gets the layer's name for it.
  virtual std::string FolderNameFor(const std::string& /*path*/, const std::string& folder) {
    return folder;
  }

  // Never blocks.
  virtual ProcessState Poll(ProcessHandle handle) = 0;
};

}  // namespace vonkel::platform
