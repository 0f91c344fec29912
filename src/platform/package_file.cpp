#include "platform/package_file.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/package_file_system.h"

namespace vonkel::platform {
namespace package_file_detail {
namespace {

using std::chrono::steady_clock;

// What a reading thread and its waiter share; the waiter may leave before the thread ends.
struct Watch {
  bool done = false;
  PackageFile result;
  steady_clock::time_point last_progress;
};

struct Coordination {
  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t give_ups = 0;  // how often every read under way was told to give up
};

Coordination& Shared() {
  // Never destroyed: a read given up may still report to it while the program ends.
  static Coordination* const shared = new Coordination;
  return *shared;
}

constexpr std::size_t kChunkSize = 64 * 1024;

PackageFile Failure(PackageFileStatus status, std::string reason) {
  return {status, {}, std::move(reason)};
}

PackageFile GivenUp(std::string reason) {
  return Failure(PackageFileStatus::kGivenUp, std::move(reason));
}

}  // namespace

PackageFile RunWatched(SystemRead read, std::chrono::milliseconds stall_limit) {
  Coordination& shared = Shared();
  auto watch = std::make_shared<Watch>();
  std::unique_lock lock(shared.mutex);
  const std::uint64_t give_ups_at_start = shared.give_ups;
  watch->last_progress = steady_clock::now();
  lock.unlock();

  auto run = [watch, read = std::move(read), &shared] {
    PackageFile result = read([&watch, &shared] {
      std::lock_guard guard(shared.mutex);
      watch->last_progress = steady_clock::now();
    });
    std::lock_guard guard(shared.mutex);
    watch->result = std::move(result);
    watch->done = true;
    shared.changed.notify_all();
  };
  try {
    std::thread(std::move(run)).detach();
  } catch (const std::system_error&) {
    return GivenUp("no thread to read it on");
  }

  lock.lock();
  while (!watch->done) {
    if (shared.give_ups != give_ups_at_start) return GivenUp("the program is ending");
    const steady_clock::time_point deadline = watch->last_progress + stall_limit;
    if (steady_clock::now() >= deadline) return GivenUp("the storage does not answer");
    shared.changed.wait_until(lock, deadline);
  }
  return std::move(watch->result);
}

PackageFile ReadOrdinaryFile(const std::string& path, std::size_t max_bytes, bool whole_file,
                             const Progress& progress) {
  SystemFile file;
  std::string reason;
  if (const PackageFileStatus status = file.Open(path, reason);
      status != PackageFileStatus::kRead) {
    return Failure(status, std::move(reason));
  }
  if (whole_file && file.size() > max_bytes)
    return Failure(PackageFileStatus::kTooLarge, "too large");
  progress();
  // One byte past the limit shows a file that grew beyond it after its size was taken.
  const std::size_t wanted = whole_file ? max_bytes + 1 : max_bytes;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(file.size() + 1, wanted)));
  while (bytes.size() < wanted) {
    const std::size_t before = bytes.size();
    // Reads stay within what was reserved for the file's size, so a small file keeps a small
    // buffer; only a file that grew while being read needs more.
    const std::size_t room = bytes.capacity() > before ? bytes.capacity() - before : kChunkSize;
    bytes.resize(before + std::min({kChunkSize, wanted - before, room}));
    const std::int64_t got = file.Read(std::span(bytes).subspan(before), reason);
    if (got < 0) return Failure(PackageFileStatus::kUnreadable, std::move(reason));
    bytes.resize(before + static_cast<std::size_t>(got));
    progress();
    if (got == 0) break;
  }
  if (whole_file && bytes.size() > max_bytes)
    return Failure(PackageFileStatus::kTooLarge, "too large");
  return {PackageFileStatus::kRead, std::move(bytes), {}};
}

}  // namespace package_file_detail

PackageFile ReadPackageFile(const std::string& path, std::size_t limit) {
  return package_file_detail::RunWatched(
      [path, limit](const package_file_detail::Progress& progress) {
        return package_file_detail::ReadOrdinaryFile(path, limit, true, progress);
      },
      kStalledReadLimit);
}

PackageFile ReadPackageFileStart(const std::string& path, std::size_t count) {
  return package_file_detail::RunWatched(
      [path, count](const package_file_detail::Progress& progress) {
        return package_file_detail::ReadOrdinaryFile(path, count, false, progress);
      },
      kStalledReadLimit);
}

void GiveUpPackageFileReads() {
  package_file_detail::Coordination& shared = package_file_detail::Shared();
  std::lock_guard guard(shared.mutex);
  ++shared.give_ups;
  shared.changed.notify_all();
}

}  // namespace vonkel::platform
