// The stand-in for an activity or report program of the package. Installed under each
// program's name, it shows what it stands for, the learner and the language, records one
// result in the learner register (activities only) and ends on a click or after a few seconds.
//
// Environment: VONKEL_STANDIN_LOG names a file to which the argument vector is appended, one
// argument per line after a line "---" (on Windows followed by a line "command line: " and
// the command line exactly as the program received it); VONKEL_STANDIN_SECONDS replaces the
// 4 seconds.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "learner/student_database.h"
#ifdef _WIN32
#include "platform/win32/win32_system_info.h"
#include "platform/win32/windows_headers.h"
#else
#include "platform/posix/posix_system_info.h"
#endif
#include "standin_identity.h"
#include "standin_window.h"

namespace vonkel::standin {
namespace {

constexpr double kDefaultSeconds = 4.0;

void AppendToLog(const std::vector<std::string>& arguments) {
  const char* log_path = std::getenv("VONKEL_STANDIN_LOG");
  if (log_path == nullptr || *log_path == '\0') return;
  std::ofstream log(log_path, std::ios::binary | std::ios::app);
  log << "---\n";
  for (const std::string& argument : arguments) log << argument << '\n';
#ifdef _WIN32
  // How a program is started decides how its command line is quoted: the text itself shows it.
  log << "command line: " << GetCommandLineA() << '\n';
#endif
  if (!log) std::fprintf(stderr, "vonkel-standin: cannot write %s\n", log_path);
}

int ShowMilliseconds() {
  const char* text = std::getenv("VONKEL_STANDIN_SECONDS");
  if (text == nullptr || *text == '\0') return static_cast<int>(kDefaultSeconds * 1000);
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  if (*end != '\0' || !(seconds >= 0) || seconds > 3600) {
    return static_cast<int>(kDefaultSeconds * 1000);
  }
  return static_cast<int>(seconds * 1000);
}

// Records one result for an activity and says what was done. A learner without a name has no
// record to count in.
std::string RecordResult(const Identity& identity, const Request& request) {
  if (identity.tile == 0) return "Nothing recorded";
  if (request.learner_name.empty()) return "Nothing recorded: no learner";
#ifdef _WIN32
  platform::InstallSystemInfo(std::make_shared<platform::Win32SystemInfo>());
#else
  platform::InstallSystemInfo(std::make_shared<platform::PosixSystemInfo>());
#endif
  const std::string tile = "tile " + std::to_string(identity.tile);
  if (learner::RecordStudentResult(identity.tile, 1, request.learner_name, "", "") ==
      learner::kNoStudentNumber) {
    std::fprintf(stderr, "vonkel-standin: could not record a result in %s\n",
                 learner::RegisterPath().c_str());
    return "Could not record a result for " + tile;
  }
  return "One result recorded for " + tile;
}

int Run(const std::vector<std::string>& arguments) {
  AppendToLog(arguments);
  const Identity identity = IdentifyProgram(arguments.empty() ? "" : arguments[0]);
  const Request request = ReadRequest(identity, arguments);
  const std::string recorded = RecordResult(identity, request);

  const int milliseconds = ShowMilliseconds();
  const std::vector<std::string> lines{
      "Package: " + (request.package_folder.empty() ? "(none)" : request.package_folder),
      "Learner: " + (request.learner_name.empty() ? "(none)" : request.learner_name),
      "Language: " + LanguageName(request.language),
      recorded,
      "Click to close (closes by itself after " + std::to_string((milliseconds + 999) / 1000) +
          " s)",
  };
  try {
    ShowStandinWindow("Stand-in: " + identity.activity_name, lines, milliseconds);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vonkel-standin: no window: %s\n", error.what());
  }
  return 0;
}

}  // namespace
}  // namespace vonkel::standin

int main(int argc, char** argv) {
  return vonkel::standin::Run(std::vector<std::string>(argv, argv + argc));
}
