#pragma once
// The command-line tool vonkel-register: shows the learner register to administrators and
// teachers (reading it only), and looks after it for administrators (--check, --repair,
// --backup, --restore).

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "learner/report_language.h"

namespace vonkel::learner {

inline constexpr int kToolExitOk = 0;
inline constexpr int kToolExitNotFound = 1;  // --find matched no record
inline constexpr int kToolExitProblem = 2;   // bad arguments, or the file could not be read whole

struct RegisterToolOptions {
  bool help = false;
  bool version = false;
  bool csv = false;
  std::optional<bool> bom;          // a byte order mark before CSV; the system's default if unset
  std::optional<std::string> find;  // a learner's name, as typed (UTF-8 or raw bytes)
  std::optional<std::string> file;  // another register file instead of the documents folder's
  std::optional<std::string> html;  // where to write the web page; "-" for standard output
  std::optional<ReportLanguage> language;  // the page's; the environment's if unset
  char separator = ',';                    // between CSV fields: ',' or ';'
  // The administrator's operations; each excludes the views above and the others.
  bool check = false;
  bool repair = false;
  std::optional<std::string> backup;   // copy the register here, under its locks
  std::optional<std::string> restore;  // write this backup into the register, under its locks
};

// Parses the arguments after the program name; nothing and a message in `error` when invalid.
std::optional<RegisterToolOptions> ParseRegisterToolArguments(const std::vector<std::string>& args,
                                                              std::string& error);

std::string RegisterToolUsage();

// Today's date on this computer's clock, in its time zone.
CalendarDate TodayOnThisComputer();

// Runs the tool: the report goes to `out`, problems and warnings to `err`; returns the exit
// code. Without --file the register is looked for in the documents folder of the installed
// system info, whose environment also gives the page's language without --lang. `version` is
// what --version prints; `today` the page's date (this computer's when not given).
int RunRegisterTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    std::string_view version = "",
                    std::optional<CalendarDate> today = std::nullopt);

}  // namespace vonkel::learner
