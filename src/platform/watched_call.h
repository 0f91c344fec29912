#pragma once
// A file-system call that may never return (a read or a folder listing on a hung network share)
// runs on a thread of its own while its caller waits for it, bounded: the caller gives up when
// the call makes no progress for a while, or at once when the program is asked to end. Package
// file reads and package path look-ups both go through here.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace vonkel::platform {

// A call that has made no progress for this long is given up: the user-interface thread waits
// no longer than about a second for any file-system call.
inline constexpr std::chrono::milliseconds kStalledCallLimit{1000};
// For a look on the user-interface thread at a cache, which can always do without: about a
// second at most.
inline constexpr std::chrono::milliseconds kCacheCallLimit{1000};

// Called by a watched call after each step (an open, a chunk read, a folder entry): proof of
// progress.
using Progress = std::function<void()>;

enum class WatchedEnd {
  kFinished,
  kStalled,   // no progress within the limit
  kEnding,    // GiveUpWatchedCalls was called while it ran
  kNoThread,  // no thread could be started for it
};

// Where a watched call is: the path it is about to touch, set by the call as it goes and read by
// its waiter if it stalls.
class CallPlace {
 public:
  explicit CallPlace(std::string path = {}) : path_(std::move(path)) {}
  void Set(std::string path);
  std::string Get() const;

 private:
  mutable std::mutex mutex_;
  std::string path_;
};

// Calls on storage that may hang (the package's files). Once one of them has been given up as
// stalled at some path, the next ones at that path or below it are given up at once, without a
// thread of their own, until that one has ended: a share that hangs costs the user-interface
// thread one wait, not one for every click, and storage elsewhere is not held back. It must
// live as long as the program.
class StallGroup {
 public:
  // True while a call given up as stalled at `path` or at a folder above it has not ended.
  bool Hung(const std::string& path) const;
  // A call that stalls anywhere in `folder` holds back the whole folder: it is one storage (the
  // package, whose files on a share all hang together).
  void TreatAsOneStorage(std::string folder);

 private:
  friend WatchedEnd RunWatchedCall(std::function<void(const Progress&)> call,
                                   std::chrono::milliseconds stall_limit, StallGroup* group,
                                   std::shared_ptr<CallPlace> place);
  bool HungLocked(const std::string& path) const;
  // Guarded by the watched calls' own lock.
  std::multiset<std::string> hung_places_;
  std::string one_storage_;
};

// The group of every call on the package's files; the current folder at its first use (the
// package's, on every system the program runs on) is one storage.
StallGroup& PackageStorage();

// Runs `call` on a thread of its own and waits until it finishes, makes no progress for
// `stall_limit`, or GiveUpWatchedCalls is called. A call given up runs on to its end
// unobserved; what it captured lives until then.
// With a `group`, a call whose `place` is held back by it is not started; one that stalls holds
// back the group's calls at the place it stalled at.
WatchedEnd RunWatchedCall(std::function<void(const Progress&)> call,
                          std::chrono::milliseconds stall_limit, StallGroup* group = nullptr,
                          std::shared_ptr<CallPlace> place = nullptr);

// The same for a call with a result, stored in `result` only when the call finished.
template <typename Result>
WatchedEnd RunWatched(std::function<Result(const Progress&)> call,
                      std::chrono::milliseconds stall_limit, Result& result,
                      StallGroup* group = nullptr, std::shared_ptr<CallPlace> place = nullptr) {
  // Owned by the call too: a call given up may still write to it after the caller is gone.
  auto slot = std::make_shared<Result>();
  const WatchedEnd end = RunWatchedCall(
      [slot, call = std::move(call)](const Progress& progress) { *slot = call(progress); },
      stall_limit, group, std::move(place));
  if (end == WatchedEnd::kFinished) result = std::move(*slot);
  return end;
}

// Why a call ended unfinished, for error texts and logs.
const char* GivenUpReason(WatchedEnd end);

// Callable from any thread, also a signal watcher's: every watched call under way is given up
// at once, so that a window asked to close is not held up by storage that does not answer.
// Calls started afterwards run as usual.
void GiveUpWatchedCalls();

}  // namespace vonkel::platform
