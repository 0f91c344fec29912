/*
 * Starts programs as child processes and tells later whether they still run. Start sends a Windows
 * executable through Wine and starts others directly; both ways end in Spawn, which enters the
 * child in children_ with a flag that turns true once it has been reaped. Spawn and Poll first
 * sweep that map, which is how ended children get reaped while the launcher lives. A start through
 * Wine also puts a mark in the child's environment and in wine_marks_, by which Poll looks for the
 * program after the Wine process it started has ended.
 */
#include "platform/posix/posix_process_launcher.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/windows_program.h"

// POSIX leaves declaring this to the program.
extern char** environ;

namespace vonkel::platform {

namespace {

// The first descriptor a child does not inherit: after standard input, output and error.
constexpr int kFirstPrivateDescriptor = 3;

std::string SystemText(int error) {
  return std::generic_category().message(error);
}

// File actions and attributes that live exactly as long as one start.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // 0, or the error number of the first step that failed.
  int Prepare(const std::string& working_folder) {
    // Without a working folder the child starts in this program's current one.
    if (!working_folder.empty()) {
      if (int error = posix_spawn_file_actions_addchdir_np(&actions_, working_folder.c_str())) {
        return error;
      }
    }
    // Otherwise a descriptor opened here without close-on-exec would stay open in the child for as
    // long as it runs.
    if (int error = posix_spawn_file_actions_addclosefrom_np(&actions_, kFirstPrivateDescriptor)) {
      return error;
    }
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    // Blocked and ignored signals stay so across an exec, so without these two steps a child could
    // start deaf to a signal that this program blocks or ignores.
    if (int error = posix_spawnattr_setsigmask(&attributes_, &none)) return error;
    if (int error = posix_spawnattr_setsigdefault(&attributes_, &all)) return error;
    // The two sets above take effect only with their flags.
    return posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// This program's environment with `extra` entries put in place of any of the same names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    bool replaced = false;
    for (const std::string& other : extra) {
      // The name keeps its '=', so "WINEDEBUG=-all" replaces "WINEDEBUG=..." but not
      // "WINEDEBUGGER=...". Each extra entry must contain a '=': without one the name would be
      // empty and match every variable.
      const std::string_view name = std::string_view(other).substr(0, other.find('=') + 1);
      if (text.substr(0, name.size()) == name) replaced = true;
    }
    if (!replaced) entries.emplace_back(text);
  }
  entries.insert(entries.end(), extra.begin(), extra.end());
  return entries;
}

// The pointers lead into `texts`, which must outlive them unchanged; the closing null marks the
// end of the list for posix_spawn.
std::vector<char*> PointersTo(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// The folder a child starts in, with its closing slash; empty when it cannot be told.
std::string ChildFolder(const std::string& working_folder) {
  std::string folder = working_folder;
  if (folder.empty()) {
    std::error_code error;
    folder = std::filesystem::current_path(error).string();
    if (error) return {};
  }
  if (folder.back() != '/') folder += '/';
  return folder;
}

// Runs on a detached thread that may outlive the launcher, so it touches nothing but its own list.
// The order does not matter, as every child has to be waited for anyway.
void WaitForEach(const std::vector<pid_t>& pids) {
  for (pid_t pid : pids) {
    while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
    }
  }
}

}  // namespace

PosixProcessLauncher::~PosixProcessLauncher() {
  std::vector<pid_t> running;
  for (const auto& [pid, reaped] : children_) {
    // Asking also reaps a child that has just ended, so only those really running are left to wait
    // for.
    if (!reaped && Ask(pid) == ChildState::kRunning) running.push_back(pid);
  }
  // Children outlive the launcher; the thread reaps each when it ends, without holding up the
  // destructor.
  if (!running.empty()) std::thread(WaitForEach, std::move(running)).detach();
  if (!script_folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(script_folder_, ignored);
  }
}

StartResult PosixProcessLauncher::Start(const std::string& program,
                                        const std::vector<std::string>& arguments,
                                        const std::string& working_folder) {
  if (IsWindowsExecutable(program)) return StartThroughWine(program, arguments, working_folder);
  // The program's own path goes first, as every program expects; the rest is what a Windows
  // program would read, so that a stand-in for one reads the same.
  std::vector<std::string> argv{program};
  for (std::string& argument : SplitWindowsCommandLine(WindowsCommandLine(arguments))) {
    argv.push_back(std::move(argument));
  }
  return Spawn(program, argv, working_folder, environ);
}

StartResult PosixProcessLauncher::Spawn(const std::string& file,
                                        const std::vector<std::string>& argv,
                                        const std::string& working_folder,
                                        char* const* environment) {
  SweepEnded();
  SpawnSetup setup;
  if (int error = setup.Prepare(working_folder)) return {false, kNoProcess, SystemText(error)};
  const std::vector<char*> pointers = PointersTo(argv);
  pid_t pid = 0;
  // glibc's posix_spawn reports a failed chdir or exec in the child through its result.
  const int error = posix_spawn(&pid, file.c_str(), setup.actions(), setup.attributes(),
                                pointers.data(), environment);
  if (error != 0) return {false, kNoProcess, SystemText(error)};
  // The system may give a new child the number of one reaped earlier; the assignment sets such an
  // entry back to running.
  children_[pid] = false;
  return {true, pid, {}};
}

StartResult PosixProcessLauncher::StartThroughWine(const std::string& program,
                                                   const std::vector<std::string>& arguments,
                                                   const std::string& working_folder) {
  const std::string wine = FindWine(usual_wine_places_);
  if (wine.empty()) {
    std::fprintf(stderr, "vonkel: %s is a Windows program; Wine is needed to start it\n",
                 program.c_str());
    return {false, kNoProcess, "Wine is not installed"};
  }
  const std::string script = ExactStartScript();
  if (script.empty()) return {false, kNoProcess, "cannot write the start script"};

  // The value joins this process's id and a running count, so the third start by process 4321 is
  // marked "4321.3".
  const std::string mark = std::string(kStartMarkVariable) + "=" + std::to_string(getpid()) + "." +
                           std::to_string(++starts_through_wine_);
  std::vector<std::string> extra{mark};
  // Wine's notes on standard error would fill the menu's; a setting of the user's stays.
  if (std::getenv("WINEDEBUG") == nullptr) extra.emplace_back("WINEDEBUG=-all");
  // Must live until Spawn returns, since the pointers below lead into its strings.
  const std::vector<std::string> environment = EnvironmentWith(extra);
  const std::vector<char*> environment_pointers = PointersTo(environment);

  const std::string folder = ChildFolder(working_folder);
  const std::string command_line =
      WindowsCommandLine(WithFolderRenamed(arguments, folder, WindowsNameOf(folder)));
  // The script receives the program and its whole command line as two separate arguments; the
  // command line stays one text, already quoted the Windows way.
  const std::vector<std::string> argv{wine,
                                      "C:\\windows\\system32\\cscript.exe",
                                      "//nologo",
                                      WindowsNameOf(script),
                                      WindowsNameOf(program),
                                      command_line};
  StartResult result = Spawn(wine, argv, working_folder, environment_pointers.data());
  // The handle is the id of the Wine process, which is also its key in children_.
  if (result.ok) wine_marks_[static_cast<pid_t>(result.handle)] = mark;
  return result;
}

std::string PosixProcessLauncher::ExactStartScript() {
  namespace fs = std::filesystem;
  if (script_folder_.empty()) {
    const char* temp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temp != nullptr && *temp != '\0' ? temp : "/tmp") + "/vonkel-wine-XXXXXX";
    // mkdtemp writes the name it chose over the X's, so `pattern` then holds the real folder,
    // which only this account can enter.
    if (mkdtemp(pattern.data()) == nullptr) return {};
    script_folder_ = pattern;
  }
  const std::string script = script_folder_ + "/start.js";
  std::error_code error;
  // The folder is made once, but a script removed since is written again; if the folder itself is
  // gone, the write fails and the result is empty.
  if (!fs::exists(script, error)) {
    std::ofstream file(script, std::ios::binary);
    file << kExactStartScript;
    if (!file) return {};
  }
  return script;
}

ProcessState PosixProcessLauncher::Poll(ProcessHandle handle) {
  SweepEnded();
  const auto it = children_.find(static_cast<pid_t>(handle));
  // Either never started here, or dropped by the sweep because its end could not be learnt.
  if (it == children_.end()) return ProcessState::kUnknown;
  if (!it->second) return ProcessState::kRunning;
  const auto mark = wine_marks_.find(it->first);
  if (mark != wine_marks_.end()) {
    // The Wine process can end before the program it started, so the handle counts as running
    // while the mark is found. Once it is not, the mark is erased and later polls answer without
    // searching.
    if (MarkedProgramRuns(mark->second)) return ProcessState::kRunning;
    wine_marks_.erase(mark);
  }
  return ProcessState::kEnded;
}

PosixProcessLauncher::ChildState PosixProcessLauncher::Ask(pid_t pid) {
  for (;;) {
    // A child's end is reported once, and that answer reaps it; asking again would give kGone.
    // SweepEnded therefore records the end in children_ and skips entries already flagged.
    const pid_t answer = waitpid(pid, nullptr, WNOHANG);
    if (answer == 0) return ChildState::kRunning;
    if (answer == pid) return ChildState::kEnded;
    if (errno != EINTR) return ChildState::kGone;
  }
}

void PosixProcessLauncher::SweepEnded() {
  for (auto it = children_.begin(); it != children_.end();) {
    if (!it->second) {
      switch (Ask(it->first)) {
        case ChildState::kRunning:
          break;
        case ChildState::kEnded:
          it->second = true;
          break;
        case ChildState::kGone:
          // Reaped by someone else or by the system: nothing more can be learnt about it.
          wine_marks_.erase(it->first);
          // erase returns the entry after the removed one, so the step at the end of the loop must
          // be skipped.
          it = children_.erase(it);
          continue;
      }
    }
    ++it;
  }
}

}  // namespace vonkel::platform
