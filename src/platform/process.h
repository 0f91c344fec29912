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

  // Starts `program` with `arguments` (the program's own name is not among them) in
  // `working_folder`, or in this program's current folder when that is empty. Does not wait
  // for the child; every reason the system gives for not starting it comes back here.
  //
  // Every program reads the same arguments, whatever system it is built for: a Windows program
  // is given the command line WindowsCommandLine makes of them (platform/windows_program.h),
  // and a program of this system the arguments a Windows program reads from that line, which
  // are the arguments themselves unless one holds a quotation mark. A Windows program run
  // through a compatibility layer finds its working folder, where the first argument that
  // holds it names it, under the layer's name for it.
  virtual StartResult Start(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& working_folder) = 0;

  // Never blocks.
  virtual ProcessState Poll(ProcessHandle handle) = 0;
};

}  // namespace vonkel::platform
