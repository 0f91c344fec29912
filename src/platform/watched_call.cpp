#include "platform/watched_call.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace vonkel::platform {
namespace {

using std::chrono::steady_clock;

// What a calling thread and its waiter share; the waiter may leave before the thread ends.
struct Watch {
  bool done = false;
  bool stalled = false;    // given up as stalled: its group holds back its place until it ends
  std::string stalled_at;  // that place
  steady_clock::time_point last_progress;
};

struct Coordination {
  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t give_ups = 0;  // how often every call under way was told to give up
};

Coordination& Shared() {
  // Never destroyed: a call given up may still report to it while the program ends.
  static Coordination* const shared = new Coordination;
  return *shared;
}

}  // namespace

void CallPlace::Set(std::string path) {
  std::lock_guard guard(mutex_);
  path_ = std::move(path);
}

std::string CallPlace::Get() const {
  std::lock_guard guard(mutex_);
  return path_;
}

namespace {

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// `path` without the separators at its end, so that a folder written either way compares alike.
std::string_view Trimmed(std::string_view path) {
  while (path.size() > 1 && IsSeparator(path.back())) path.remove_suffix(1);
  return path;
}

// True when `path` is `folder` or lies below it.
bool IsAtOrBelow(std::string_view path, std::string_view folder) {
  path = Trimmed(path);
  folder = Trimmed(folder);
  if (path == folder) return true;
  return path.size() > folder.size() && path.starts_with(folder) &&
         (IsSeparator(folder.back()) || IsSeparator(path[folder.size()]));
}

}  // namespace

bool StallGroup::HungLocked(const std::string& path) const {
  for (const std::string& hung : hung_places_) {
    if (IsAtOrBelow(path, hung)) return true;
  }
  return false;
}

void StallGroup::TreatAsOneStorage(std::string folder) {
  std::lock_guard guard(Shared().mutex);
  one_storage_ = std::move(folder);
}

bool StallGroup::Hung(const std::string& path) const {
  std::lock_guard guard(Shared().mutex);
  return HungLocked(path);
}

StallGroup& PackageStorage() {
  static StallGroup* const group = [] {
    auto* made = new StallGroup;
    // The folder's name only: no call on its storage.
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (!error) made->TreatAsOneStorage(current.string());
    return made;
  }();
  return *group;
}

WatchedEnd RunWatchedCall(std::function<void(const Progress&)> call,
                          std::chrono::milliseconds stall_limit, StallGroup* group,
                          std::shared_ptr<CallPlace> place) {
  Coordination& shared = Shared();
  auto watch = std::make_shared<Watch>();
  if (group != nullptr && place == nullptr) place = std::make_shared<CallPlace>();
  const std::string starts_at = place != nullptr ? place->Get() : std::string();
  std::unique_lock lock(shared.mutex);
  if (group != nullptr && group->HungLocked(starts_at)) return WatchedEnd::kStalled;
  const std::uint64_t give_ups_at_start = shared.give_ups;
  watch->last_progress = steady_clock::now();
  lock.unlock();

  auto run = [watch, call = std::move(call), &shared, group] {
    call([&watch, &shared] {
      std::lock_guard guard(shared.mutex);
      watch->last_progress = steady_clock::now();
    });
    std::lock_guard guard(shared.mutex);
    watch->done = true;
    if (watch->stalled) {
      const auto it = group->hung_places_.find(watch->stalled_at);
      if (it != group->hung_places_.end()) group->hung_places_.erase(it);
    }
    shared.changed.notify_all();
  };
  try {
    std::thread(std::move(run)).detach();
  } catch (const std::system_error&) {
    return WatchedEnd::kNoThread;
  }

  lock.lock();
  while (!watch->done) {
    if (shared.give_ups != give_ups_at_start) return WatchedEnd::kEnding;
    const steady_clock::time_point deadline = watch->last_progress + stall_limit;
    if (steady_clock::now() >= deadline) {
      if (group != nullptr) {
        // CallPlace has a lock of its own, which the call takes without this one.
        watch->stalled = true;
        watch->stalled_at = place->Get();
        if (!group->one_storage_.empty() && IsAtOrBelow(watch->stalled_at, group->one_storage_)) {
          watch->stalled_at = group->one_storage_;
        }
        group->hung_places_.insert(watch->stalled_at);
      }
      return WatchedEnd::kStalled;
    }
    shared.changed.wait_until(lock, deadline);
  }
  return WatchedEnd::kFinished;
}

const char* GivenUpReason(WatchedEnd end) {
  switch (end) {
    case WatchedEnd::kFinished:
      return "";
    case WatchedEnd::kStalled:
      return "the storage does not answer";
    case WatchedEnd::kEnding:
      return "the program is ending";
    case WatchedEnd::kNoThread:
      return "no thread to run it on";
  }
  return "";
}

void GiveUpWatchedCalls() {
  Coordination& shared = Shared();
  std::lock_guard guard(shared.mutex);
  ++shared.give_ups;
  shared.changed.notify_all();
}

}  // namespace vonkel::platform
