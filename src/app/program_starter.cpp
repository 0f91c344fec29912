#include "app/program_starter.h"

#include <filesystem>
#include <system_error>

#include "platform/package_path.h"

namespace vonkel::app {

namespace {

// A relative program path names a file in this program's current folder, not in the child's.
std::string ProgramPath(const std::string& program) {
  std::string path = platform::ResolveCase(program);
  if (path.empty() || path.front() == platform::kPathSeparator) return path;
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

bool ProgramStarter::Start(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& working_folder) {
  if (watching()) return false;
  const platform::StartResult result = launcher_.Start(
      ProgramPath(program), arguments,
      working_folder.empty() ? std::string() : platform::ResolveCase(working_folder));
  if (!result.ok) {
    if (on_start_failed) on_start_failed(result.error);
    return false;
  }
  child_ = result.handle;
  check_timer_.Start();
  if (on_started) on_started();
  return true;
}

void ProgramStarter::CheckChild() {
  if (launcher_.Poll(child_) == platform::ProcessState::kRunning) return;
  check_timer_.Stop();
  child_ = platform::kNoProcess;
  if (on_ended) on_ended();
}

}  // namespace vonkel::app
