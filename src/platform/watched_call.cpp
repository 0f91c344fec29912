#include "platform/watched_call.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

namespace vonkel::platform {
namespace {

using std::chrono::steady_clock;

// What a calling thread and its waiter share; the waiter may leave before the thread ends.
struct Watch {
  bool done = false;
  bool stalled = false;  // given up as stalled: its group counts it until it ends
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

bool StallGroup::hung() const {
  std::lock_guard guard(Shared().mutex);
  return hung_calls_ > 0;
}

StallGroup& PackageStorage() {
  static StallGroup* const group = new StallGroup;
  return *group;
}

WatchedEnd RunWatchedCall(std::function<void(const Progress&)> call,
                          std::chrono::milliseconds stall_limit, StallGroup* group) {
  Coordination& shared = Shared();
  auto watch = std::make_shared<Watch>();
  std::unique_lock lock(shared.mutex);
  if (group != nullptr && group->hung_calls_ > 0) return WatchedEnd::kStalled;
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
    if (watch->stalled) --group->hung_calls_;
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
        watch->stalled = true;
        ++group->hung_calls_;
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
