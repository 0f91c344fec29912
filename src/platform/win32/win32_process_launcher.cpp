#include "platform/win32/win32_process_launcher.h"

#include "platform/win32/win32_error_text.h"
#include "platform/win32/windows_headers.h"
#include "platform/windows_program.h"

namespace vonkel::platform {

Win32ProcessLauncher::~Win32ProcessLauncher() {
  for (auto& [handle, process] : running_) CloseHandle(process);
}

StartResult Win32ProcessLauncher::Start(const std::string& program,
                                        const std::vector<std::string>& arguments,
                                        const std::string& working_folder) {
  const std::string parameters = WindowsCommandLine(arguments);
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  // NOCLOSEPROCESS: the handle to watch. FLAG_NO_UI: a failure comes back here, not in a box
  // of the system's. NOASYNC: the start is done when the call returns.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = "open";
  info.lpFile = program.c_str();
  info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  info.lpDirectory = working_folder.empty() ? nullptr : working_folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  StartResult result;
  if (!ShellExecuteExA(&info)) {
    result.error = Win32ErrorText(GetLastError());
    return result;
  }
  result.ok = true;
  result.handle = next_handle_++;
  if (info.hProcess != nullptr) {
    running_[result.handle] = info.hProcess;
  } else {
    // Opened through a program already running (a document, say): nothing to watch.
    ended_[result.handle] = std::nullopt;
  }
  return result;
}

ProcessState Win32ProcessLauncher::Poll(ProcessHandle handle) {
  if (ended_.contains(handle)) return ProcessState::kEnded;
  auto it = running_.find(handle);
  if (it == running_.end()) return ProcessState::kUnknown;
  DWORD code = 0;
  if (!GetExitCodeProcess(it->second, &code)) return ProcessState::kUnknown;
  if (code == STILL_ACTIVE) {
    // 259 is also a code a program may end with: the process object tells which it is.
    if (WaitForSingleObject(it->second, 0) == WAIT_TIMEOUT) return ProcessState::kRunning;
    // It ended between the two calls, so its code is read again now that it is final.
    if (!GetExitCodeProcess(it->second, &code)) return ProcessState::kUnknown;
  }
  CloseHandle(it->second);
  running_.erase(it);
  ended_[handle] = code;
  return ProcessState::kEnded;
}

std::optional<unsigned long> Win32ProcessLauncher::ExitCode(ProcessHandle handle) const {
  auto it = ended_.find(handle);
  return it == ended_.end() ? std::nullopt : it->second;
}

}  // namespace vonkel::platform
