/*
 * Launches one child program and polls for its end. StartProgram resolves the folder and the
 * command, adapts the parameters and launches; from then on the timer calls CheckChild every 500
 * ms until the child no longer counts as running. The enabled timer is itself the "watching"
 * state, so when it starts and stops decides when another program may be started.
 */
#include "app/program_starter.h"

#include <filesystem>
#include <system_error>

#include "app/command_line.h"
#include "platform/package_path.h"

namespace vonkel::app {

namespace {

// A relative command names a file in this program's current folder, not in the child's.
std::string ProgramPath(const std::string& command) {
  std::string path = platform::ResolveCase(command);
  // An empty command stays empty instead of turning into the current folder's path.
  if (path.empty() || path.front() == platform::kPathSeparator) return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.string();
}

// The folder the child starts in, with its closing separator.
std::string ChildFolder(const std::string& working_folder) {
  std::string folder = working_folder;
  if (folder.empty()) {
    std::error_code error;
    folder = std::filesystem::current_path(error).string();
    // An empty result makes ParametersForProgram leave the parameters alone.
    if (error) return {};
  }
  return platform::WithTrailingSeparator(folder);
}

}  // namespace

std::string ParametersForProgram(platform::ProcessLauncher& launcher, const std::string& program,
                                 const std::string& parameters, const std::string& folder) {
  if (folder.empty()) return parameters;
  const std::string name = launcher.FolderNameFor(program, folder);
  const size_t at = parameters.find(folder);
  if (name == folder || at == std::string::npos) return parameters;
  std::string changed = parameters;
  changed.replace(at, folder.size(), name);
  return changed;
}

ProgramStarter::ProgramStarter(ui::Application& app, platform::ProcessLauncher& launcher)
    : launcher_(launcher), check_timer_(app) {
  check_timer_.SetInterval(kCheckIntervalMs);
  check_timer_.on_timer = [this] { CheckChild(); };
}

bool ProgramStarter::StartProgram() {
  if (watching()) return false;
  const std::string working_folder =
      DefaultDir.empty() ? std::string() : platform::ResolveCase(DefaultDir);
  const std::string program = ProgramPath(Command);
  const std::string parameters =
      ParametersForProgram(launcher_, program, Parameters, ChildFolder(working_folder));
  const platform::StartResult result =
      launcher_.StartCommandLine(program, parameters, SplitCommandLine(parameters), working_folder);
  // A failed start leaves the timer off, so StartProgram can be called again at once.
  if (!result.ok) {
    if (OnError) OnError(result.error);
    return false;
  }
  child_ = result.handle;
  // Started before OnAfterStart, so a StartProgram call made from that handler is refused.
  check_timer_.Start();
  if (OnAfterStart) OnAfterStart();
  return true;
}

void ProgramStarter::CheckChild() {
  // Every state but running counts as the end, so a child that cannot be asked about is not
  // watched for ever.
  if (launcher_.Poll(child_) == platform::ProcessState::kRunning) return;
  // The watch is cleared before OnFinished fires, which lets that handler start the next program.
  check_timer_.Stop();
  child_ = platform::kNoProcess;
  if (OnFinished) OnFinished();
}

}  // namespace vonkel::app
