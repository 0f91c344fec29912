#pragma once
// The administrators' command-line tool vonkel-register: shows the learner register without
// ever writing to it.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vonkel::learner {

inline constexpr int kToolExitOk = 0;
inline constexpr int kToolExitNotFound = 1;  // --find matched no record
inline constexpr int kToolExitProblem = 2;   // bad arguments, or the file could not be read whole

struct RegisterToolOptions {
  bool help = false;
  bool csv = false;
  std::optional<std::string> find;  // a learner's name, as typed (UTF-8 or raw bytes)
  std::optional<std::string> file;  // another register file instead of the documents folder's
};

// Parses the arguments after the program name; nothing and a message in `error` when invalid.
std::optional<RegisterToolOptions> ParseRegisterToolArguments(const std::vector<std::string>& args,
                                                              std::string& error);

std::string RegisterToolUsage();

// Runs the tool: the report goes to `out`, problems to `err`; returns the exit code. Without
// --file the register is looked for in the documents folder of the installed system info.
int RunRegisterTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vonkel::learner
