#include "app/program_starter.h"

#include <filesystem>
#include <system_error>

#include "app/command_line.h"
#include "app/file_names.h"

namespace vonkel::app {

namespace {

// A relative command names a file in this program's current folder, not in the child's.
std::string ProgramPath(const std::string& command) {
  std::string path = ResolveCase(command);
  if (path.empty() || path.front() == kPathSeparator) return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.string();
}

}  // namespace

ProgramStarter::ProgramStarter(ui::Application& app, platform::ProcessLauncher& launcher)
    : launcher_(launcher), check_timer_(app) {
  check_timer_.SetInterval(kCheckIntervalMs);
  check_timer_.on_timer = [this] { CheckChild(); };
}

bool ProgramStarter::StartProgram() {
  if (watching()) return false;
  const std::string working_folder = DefaultDir.empty() ? std::string() : ResolveCase(DefaultDir);
  const platform::StartResult result = launcher_.StartCommandLine(
      ProgramPath(Command), Parameters, SplitCommandLine(Parameters), working_folder);
  if (!result.ok) {
    if (OnError) OnError(result.error);
    return false;
  }
  child_ = result.handle;
  check_timer_.Start();
  if (OnAfterStart) OnAfterStart();
  return true;
}

void ProgramStarter::CheckChild() {
  if (launcher_.Poll(child_) == platform::ProcessState::kRunning) return;
  check_timer_.Stop();
  child_ = platform::kNoProcess;
  if (OnFinished) OnFinished();
}

}  // namespace vonkel::app
