#include "learner/register_keeper.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "learner/documents_folder.h"
#include "learner/register_file.h"
#include "learner/register_index.h"
#include "learner/student_database.h"
#include "platform/shared_folder.h"
#include "platform/user_data_folder.h"

namespace vonkel::learner {
namespace fs = std::filesystem;

struct RegisterKeeper::State {
  std::mutex mutex;
  std::condition_variable work;      // the worker: something to do
  std::condition_variable finished;  // the name screen: a name reached the register
  std::deque<std::string> waiting;   // in the order they came; the spool's content
  std::uint64_t handed = 0;          // names handed over so far
  std::uint64_t registered = 0;      // of them, how many the register has (in order)
  std::uint64_t generation = 0;      // changed by Forget: a batch under way is dropped
  bool started = false;
  bool wake = false;
  std::string spool_path;
  Reporter report;
  std::set<std::string> told;  // problems already reported in this run
  // The spool is written by a thread of its own as soon as a name comes, so that a name is
  // kept even while the worker waits on a stalled share.
  std::condition_variable spool_changed;
  std::uint64_t spool_version = 0;
  std::mutex spool_write;
};

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The spool as it stands, replaced whole through a new file, so that a crash leaves the old
// or the new list, never half of one.
bool WriteSpool(const std::string& path, const std::deque<std::string>& names) {
  if (path.empty()) return false;
  std::string text;
  for (const std::string& name : names) text += EncodeSpoolLine(name) + "\n";
  const std::string fresh = path + ".new";
  platform::RemoveEntry(fresh);
  RegisterFile file;
  if (!file.Open(fresh, RegisterFile::Access::kCreatePrivate)) return false;
  const bool written =
      file.WriteAt(0, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (!written || !file.Close()) return false;
  return platform::RenameEntry(fresh, path) == 0;
}

std::deque<std::string> ReadSpool(const std::string& path) {
  std::deque<std::string> names;
  RegisterFile file;
  if (path.empty() || !file.Open(path, RegisterFile::Access::kReadOnly)) return names;
  std::string text;
  std::uint8_t buffer[4096];
  for (std::uint64_t offset = 0;;) {
    const std::int64_t got = file.ReadAt(offset, buffer);
    if (got <= 0) break;
    text.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(got));
    offset += static_cast<std::uint64_t>(got);
  }
  std::istringstream lines(text);
  std::string line;
  std::string name;
  while (std::getline(lines, line)) {
    if (DecodeSpoolLine(line, name)) names.push_back(name);
  }
  return names;
}

void Tell(RegisterKeeper::Reporter& report, std::set<std::string>& told, const std::string& what,
          const std::string& message) {
  if (!told.insert(what).second) return;  // once per run for each kind of trouble
  if (report) {
    report(message);
  } else {
    std::cerr << message << '\n';
  }
}

std::string ProblemText(const std::string& path, const RegisterAnswer& answer, std::size_t waiting,
                        const std::string& spool) {
  std::ostringstream text;
  text << "vonkel: the learner register " << path << " cannot be written ("
       << (answer.error != 0 ? std::generic_category().message(answer.error) : "damaged") << ": "
       << answer.problem << "); " << waiting << (waiting == 1 ? " learner is" : " learners are")
       << " kept " << (spool.empty() ? "in memory" : "in " + spool)
       << " until it can be; an administrator can run vonkel-register --check";
  return text.str();
}

// Here, not on the user-interface thread: the folder may lie on a share that stalls.
void CheckFolder(RegisterKeeper::State& state) {
  const std::string folder = GetDocumentsFolder();
  const std::string problem = platform::SharedFolderProblem(folder);
  if (problem.empty()) return;
  std::lock_guard guard(state.mutex);
  Tell(state.report, state.told, "folder " + folder,
       "vonkel: the documents folder " + folder + " is not open to every account (" + problem +
           "): the learners of the other accounts cannot be registered; an administrator can "
           "run vonkel-register --check");
}

// The spool as the list of waiting names stands now.
void SaveSpool(RegisterKeeper::State& state) {
  std::lock_guard writing(state.spool_write);
  std::deque<std::string> names;
  std::string spool;
  {
    std::lock_guard guard(state.mutex);
    names = state.waiting;
    spool = state.spool_path;
  }
  WriteSpool(spool, names);
}

void KeepSpool(RegisterKeeper::State& state) {
  std::uint64_t written = 0;
  std::unique_lock lock(state.mutex);
  for (;;) {
    state.spool_changed.wait(lock, [&] { return state.spool_version != written; });
    written = state.spool_version;
    lock.unlock();
    SaveSpool(state);
    lock.lock();
  }
}

void Work(RegisterKeeper::State& state) {
  std::unique_lock lock(state.mutex);
  for (;;) {
    state.work.wait_for(lock, RegisterKeeper::kRetryEvery,
                        [&] { return state.wake && !state.waiting.empty(); });
    state.wake = false;
    if (state.waiting.empty()) continue;
    const std::deque<std::string> names = state.waiting;
    const std::string spool = state.spool_path;
    const std::uint64_t generation = state.generation;
    lock.unlock();
    CheckFolder(state);
    const std::string path = RegisterPath();
    std::size_t done = 0;
    std::optional<RegisterAnswer> failure;
    for (const std::string& name : names) {
      const RegisterAnswer answer = RegisterLearnerAt(path, name);
      if (!answer.ok) {
        failure = answer;
        break;
      }
      ++done;
      {
        std::lock_guard progress(state.mutex);
        if (state.generation != generation) break;
        state.waiting.pop_front();
      }
      // Out of the spool before the name screen hears of it: a crash now writes it only once.
      SaveSpool(state);
      {
        std::lock_guard progress(state.mutex);
        if (state.generation == generation) ++state.registered;
      }
      state.finished.notify_all();
    }
    lock.lock();
    if (state.generation != generation) continue;
    if (failure) {
      Tell(state.report, state.told,
           path + "\n" + std::to_string(failure->error) + "\n" + failure->problem,
           ProblemText(path, *failure, state.waiting.size(), spool));
    }
  }
}

}  // namespace

std::size_t CountSpooled(const std::string& spool_path) {
  return ReadSpool(spool_path).size();
}

std::string EncodeSpoolLine(const std::string& name) {
  std::string line;
  for (const unsigned char c : name) {
    line += kHex[c >> 4];
    line += kHex[c & 15];
  }
  return line;
}

bool DecodeSpoolLine(const std::string& text, std::string& name) {
  // A spool edited or copied on Windows may end its lines with CR LF.
  const std::string line =
      !text.empty() && text.back() == '\r' ? text.substr(0, text.size() - 1) : text;
  if (line.empty() || line.size() % 2 != 0) return false;
  name.clear();
  for (std::size_t i = 0; i < line.size(); i += 2) {
    int value = 0;
    for (const char c : {line[i], line[i + 1]}) {
      const char* at = std::strchr(kHex, c);
      if (c == 0 || at == nullptr) return false;
      value = value * 16 + static_cast<int>(at - kHex);
    }
    name += static_cast<char>(value);
  }
  return true;
}

RegisterKeeper& RegisterKeeper::Shared() {
  // Never destroyed: its worker may be stuck on a share while the process ends.
  static RegisterKeeper* const keeper = new RegisterKeeper;
  return *keeper;
}

RegisterKeeper::State& RegisterKeeper::state() {
  static State* const shared = new State;
  return *shared;
}

namespace {

// With the state's mutex held.
void StartThreads(RegisterKeeper::State& shared) {
  if (shared.started) return;
  shared.started = true;
  std::thread([&shared] { Work(shared); }).detach();
  std::thread([&shared] { KeepSpool(shared); }).detach();
}

}  // namespace

void RegisterKeeper::Start(const std::string& spool_path, Reporter report) {
  State& shared = state();
  // Read before the worker starts: a spool on a home folder that stalls is a later matter.
  std::deque<std::string> earlier = ReadSpool(spool_path);
  // The index of the register is kept beside the spool, in the same private folder.
  if (!spool_path.empty()) {
    RegisterIndex::KeepFilesIn(std::filesystem::path(spool_path).parent_path().string());
  }
  std::lock_guard guard(shared.mutex);
  shared.spool_path = spool_path;
  shared.report = std::move(report);
  for (std::string& name : earlier) shared.waiting.push_back(std::move(name));
  shared.handed += earlier.size();
  StartThreads(shared);
  shared.wake = true;
  shared.work.notify_all();
}

bool RegisterKeeper::Register(const std::string& name, std::chrono::milliseconds wait) {
  State& shared = state();
  std::unique_lock lock(shared.mutex);
  StartThreads(shared);
  shared.waiting.push_back(name);
  const std::uint64_t mine = ++shared.handed;
  ++shared.spool_version;
  shared.spool_changed.notify_all();
  shared.wake = true;
  shared.work.notify_all();
  return shared.finished.wait_for(lock, wait, [&] { return shared.registered >= mine; });
}

std::size_t RegisterKeeper::Waiting() {
  State& shared = state();
  std::lock_guard guard(shared.mutex);
  return shared.waiting.size();
}

void RegisterKeeper::Forget() {
  State& shared = state();
  std::lock_guard guard(shared.mutex);
  ++shared.generation;
  shared.waiting.clear();
  shared.registered = shared.handed;
  shared.told.clear();
  shared.finished.notify_all();
}

std::string RegisterKeeper::DefaultSpoolPath() {
  const fs::path data = platform::UserDataFolder();
  if (data.empty()) return {};
  const fs::path folder = data / "vonkel";
  std::error_code error;
  fs::create_directories(folder, error);
  // Only the user may enter it, whatever the umask: the names of the children are in it.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  const fs::file_status status = fs::symlink_status(folder, error);
  if (error || status.type() != fs::file_type::directory ||
      (status.permissions() & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none) {
    return {};
  }
  return (folder / "register-spool").string();
}

}  // namespace vonkel::learner
