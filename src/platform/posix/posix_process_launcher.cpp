#include "platform/posix/posix_process_launcher.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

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
    if (!working_folder.empty()) {
      if (int error = posix_spawn_file_actions_addchdir_np(&actions_, working_folder.c_str())) {
        return error;
      }
    }
    if (int error = posix_spawn_file_actions_addclosefrom_np(&actions_, kFirstPrivateDescriptor)) {
      return error;
    }
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    if (int error = posix_spawnattr_setsigmask(&attributes_, &none)) return error;
    if (int error = posix_spawnattr_setsigdefault(&attributes_, &all)) return error;
    return posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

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
    if (!reaped && Ask(pid) == ChildState::kRunning) running.push_back(pid);
  }
  if (!running.empty()) std::thread(WaitForEach, std::move(running)).detach();
}

StartResult PosixProcessLauncher::Start(const std::string& path,
                                        const std::vector<std::string>& arguments,
                                        const std::string& working_folder) {
  SweepEnded();
  SpawnSetup setup;
  if (int error = setup.Prepare(working_folder)) return {false, kNoProcess, SystemText(error)};

  // The program's own path goes first, as every program expects.
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  // glibc's posix_spawn reports a failed chdir or exec in the child through its result.
  const int error =
      posix_spawn(&pid, path.c_str(), setup.actions(), setup.attributes(), argv.data(), environ);
  if (error != 0) return {false, kNoProcess, SystemText(error)};
  children_[pid] = false;
  return {true, pid, {}};
}

ProcessState PosixProcessLauncher::Poll(ProcessHandle handle) {
  SweepEnded();
  const auto it = children_.find(static_cast<pid_t>(handle));
  if (it == children_.end()) return ProcessState::kUnknown;
  return it->second ? ProcessState::kEnded : ProcessState::kRunning;
}

PosixProcessLauncher::ChildState PosixProcessLauncher::Ask(pid_t pid) {
  for (;;) {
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
          it = children_.erase(it);
          continue;
      }
    }
    ++it;
  }
}

}  // namespace vonkel::platform
