#include "learner/register_lock.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <random>
#include <sstream>
#include <thread>

#include "learner/register_file.h"
#include "platform/machine_identity.h"
#include "platform/package_path.h"
#include "platform/shared_folder.h"

namespace vonkel::learner {
namespace {

using Clock = std::chrono::steady_clock;

// A read that took longer than this means the server stalled: the holder may have been held up
// the same way, so the time does not count towards staleness.
constexpr auto kPromptRead = std::chrono::milliseconds(1000);
// Unlinking a file another SMB client has open fails (EBUSY) for as long as it is open.
constexpr auto kReleasePatience = std::chrono::milliseconds(2000);
constexpr std::size_t kMaxLockText = 512;
constexpr auto kLookEvery = std::chrono::milliseconds(500);

std::string FieldOf(const std::string& text, const std::string& name) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.starts_with(name + " ")) return line.substr(name.size() + 1);
  }
  return {};
}

std::uint64_t RandomNumber() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  return random();
}

void PauseBriefly(int attempt) {
  // Short at first, as a holder keeps the lock for milliseconds; random so that waiters spread.
  const int ceiling = attempt < 10 ? 4 : 20;
  std::this_thread::sleep_for(std::chrono::milliseconds(1 + RandomNumber() % ceiling));
}

}  // namespace

RegisterLock::RegisterLock(const std::string& register_path) : path_(PathFor(register_path)) {}

RegisterLock::~RegisterLock() {
  Release();
}

std::string RegisterLock::PathFor(const std::string& register_path) {
  return register_path + ".lock";
}

std::string RegisterLock::HolderPath(const std::string& folder) {
  return folder + platform::kPathSeparator + "holder";
}

bool RegisterLock::TryCreate() {
  if (const int error = platform::MakeFolder(path_); error != 0) {
    last_error_ = error;
    return false;
  }
  held_ = true;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::ostringstream holder;
  holder << "vonkel register lock\nhost " << platform::ThisMachineName() << "\nprocess "
         << platform::ThisProcessId() << "\ntime "
         << std::chrono::duration_cast<std::chrono::seconds>(now).count() << "\nid " << std::hex
         << RandomNumber() << "\n";
  token_ = holder.str();
  const std::string& bytes = token_;
  RegisterFile file;
  // Written and closed at once: another SMB client could not remove it while it is open.
  const bool written =
      file.Open(HolderPath(path_), RegisterFile::Access::kCreateNew) &&
      file.WriteAt(0,
                   std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) &&
      file.Flush() && file.Close();
  if (!written) {
    last_error_ = file.last_error();
    if (last_error_ == ENOSPC) {
      // The folder alone is the lock: a full disk must still let a known learner's result be
      // counted in place. Without a holder's text, others can break it only when it stays.
      token_.clear();
      return true;
    }
    held_ = false;
    file.Close();
    platform::RemoveEntry(HolderPath(path_));
    platform::RemoveFolder(path_);
    return false;
  }
  return true;
}

bool RegisterLock::ReadLock(std::string& text) {
  // A link or a file planted under the lock's name is never looked into.
  if (const int kind = platform::FolderKind(path_); kind != 0) {
    last_error_ = kind;
    return false;
  }
  // Past the client's cache: SMB clients may show the text of the holder file that had the
  // name before, and two holders' texts have the same length.
  alignas(4096) static thread_local std::array<std::uint8_t, 4096> buffer;
  for (const auto access : {RegisterFile::Access::kReadUncached, RegisterFile::Access::kReadOnly}) {
    RegisterFile file;
    if (!file.Open(HolderPath(path_), access)) {
      last_error_ = file.last_error();
      if (last_error_ != ENOENT) return false;
      text.clear();  // made a moment ago, its holder not yet written (or its maker died)
      return true;
    }
    const std::int64_t got = file.ReadAt(0, buffer);
    if (got < 0 && file.last_error() == EINVAL) continue;  // no uncached reads here
    if (got < 0) {
      last_error_ = file.last_error();
      return false;
    }
    text.assign(reinterpret_cast<const char*>(buffer.data()),
                std::min<std::size_t>(static_cast<std::size_t>(got), kMaxLockText));
    return true;
  }
  return false;
}

bool RegisterLock::ProvablyStale(const std::string& text) const {
  if (FieldOf(text, "host") != platform::ThisMachineName()) return false;
  const std::string process = FieldOf(text, "process");
  if (process.empty()) return false;
  try {
    const long id = std::stol(process);
    // Our own process holds no lock while it waits for one: a lock naming it was left behind.
    return id == platform::ThisProcessId() || platform::ProcessIsGone(id);
  } catch (const std::exception&) {
    return false;
  }
}

bool RegisterLock::Break(const std::string& stale_text) {
  // Moved aside first, so that of two processes breaking it only one succeeds; what was moved
  // is checked to be the stale lock, not a fresh one made in between.
  const std::string aside = path_ + ".stale-" + std::to_string(platform::ThisProcessId()) + "-" +
                            std::to_string(RandomNumber() % 1000000);
  if (platform::RenameEntry(path_, aside) != 0) return false;
  RegisterLock moved(aside);
  moved.path_ = aside;
  std::string text;
  const bool read = moved.ReadLock(text);
  if (read && text != stale_text) {
    platform::RenameEntry(aside, path_);
    return false;
  }
  if (platform::FolderKind(aside) == 0) platform::RemoveEntry(HolderPath(aside));
  platform::RemoveFolder(aside);
  return true;
}

RegisterLock::State RegisterLock::Take(std::chrono::milliseconds patience) {
  if (held_) return State::kHeld;
  const Clock::time_point give_up = Clock::now() + patience;
  int unexplained_refusals = 0;
  std::string seen;  // the holder's text, and how long it stayed so while reads were prompt
  Clock::duration unchanged{};
  Clock::time_point last_look = Clock::now();
  for (int attempt = 0;; ++attempt) {
    if (TryCreate()) return State::kHeld;
    // SMB answers a create that meets a file being opened or removed by another client with a
    // sharing violation, which reaches us as EIO or EBUSY: the lock is busy, not refused.
    // SFTP has no "exists" answer: sshfs reports a create that meets an existing file as EPERM.
    const bool contended = last_error_ == EIO || last_error_ == EBUSY || last_error_ == EAGAIN ||
                           (last_error_ == EPERM && ++unexplained_refusals < 200);
    if (last_error_ != EEXIST && !contended) return State::kRefused;

    // The holder's text is looked at only now and then: on SMB, opening a file that its holder
    // is removing waits for the removal, so frequent looks would slow every registration.
    if (Clock::now() - last_look >= kLookEvery) {
      const Clock::time_point before = Clock::now();
      std::string text;
      const bool read = ReadLock(text);
      const Clock::time_point after = Clock::now();
      // A link, a pipe or a second name planted as the lock: never ours to use or to remove.
      if (!read && (last_error_ == ELOOP || last_error_ == EINVAL || last_error_ == EMLINK ||
                    last_error_ == EISDIR || last_error_ == ENOTDIR || last_error_ == EACCES)) {
        return State::kRefused;
      }
      if (read) {
        other_holder_ = text;
        if (text == seen && after - before < kPromptRead) {
          unchanged += after - last_look;
        } else {
          unchanged = {};
          seen = text;
        }
        if (ProvablyStale(text) || unchanged >= kStaleAfter) {
          if (Break(text)) continue;
        }
      }
      last_look = after;
    }
    if (Clock::now() >= give_up) return State::kBusy;
    PauseBriefly(attempt);
  }
}

void RegisterLock::Release() {
  if (!held_) return;
  held_ = false;
  const Clock::time_point give_up = Clock::now() + kReleasePatience;
  if (!token_.empty()) {
    std::string text;
    for (int attempt = 0;; ++attempt) {
      if (ReadLock(text) && text == token_) break;
      // Broken as stale and taken by another: theirs now. An empty or other text may also be
      // ours not yet passed on to the server, or an old copy a client still shows: look again
      // for a moment.
      if ((!text.empty() && attempt >= 20) || Clock::now() >= give_up) return;
      PauseBriefly(attempt);
    }
  }
  for (int attempt = 0;; ++attempt) {
    const int removed = platform::RemoveEntry(HolderPath(path_));
    const int error = removed == 0 || removed == ENOENT ? platform::RemoveFolder(path_) : removed;
    if (error != EBUSY && error != ENOTEMPTY) return;
    if (Clock::now() >= give_up) return;
    PauseBriefly(attempt);
  }
}

}  // namespace vonkel::learner
