/*
 * Plays a rendered track through a ring buffer between two threads. The reading thread, started by
 * the constructor, copies the file into the ring and advances `written_`; Take copies samples out
 * and advances `taken_`, without a lock. Both counters are positions in the file: their difference
 * is what the ring holds, and their remainder by its length is the place in it. The mutex serves
 * only to put the reader to sleep and to stop it.
 */
#include "platform/sdl/rendered_track_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "platform/sdl/sdl_audio.h"

namespace vonkel::platform {
namespace {

// About three seconds, read a second at a time: the reader wakes once or twice a second, or
// at once when the ring is half empty.
constexpr std::int64_t kRingFrames = 131072;
constexpr std::int64_t kReadFrames = 32768;
constexpr auto kReadInterval = std::chrono::milliseconds(500);

}  // namespace

RenderedTrackStream::RenderedTrackStream(std::shared_ptr<const RenderedTrackFile> file,
                                         std::int64_t first_frame)
    : file_(std::move(file)),
      ring_(static_cast<std::size_t>(kRingFrames) * kSoundChannels),
      written_(first_frame),
      taken_(first_frame) {
  // Started last, when the ring and both counters are ready for it.
  reader_ = std::thread([this] { ReadAhead(); });
}

RenderedTrackStream::~RenderedTrackStream() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so that it cannot slip in between the reader's check and its sleep and
    // go unnoticed.
    stopping_ = true;
  }
  wake_.notify_all();
  reader_.join();
}

bool RenderedTrackStream::finished() const {
  const std::int64_t taken = taken_.load();
  // `failed_` is read before `written_`: the reader sets it after its last advance, so the count
  // compared here is final.
  return taken >= file_->frames() || (failed_.load() && taken >= written_.load());
}

int RenderedTrackStream::Take(std::int16_t* block, int frames) {
  const std::int64_t taken = taken_.load(std::memory_order_relaxed);
  // Pairs with the release in ReadAhead: the samples counted here are already in the ring.
  const std::int64_t available = written_.load(std::memory_order_acquire) - taken;
  const int count = static_cast<int>(std::min<std::int64_t>(frames, available));
  for (int done = 0; done < count;) {
    const std::int64_t at = (taken + done) % kRingFrames;
    // Stops at the ring's end. For 200 frames from position 131000, the first part is 72 frames
    // and the second takes 128 from the start.
    const int part = static_cast<int>(std::min<std::int64_t>(count - done, kRingFrames - at));
    std::memcpy(block + static_cast<std::size_t>(done) * kSoundChannels,
                ring_.data() + at * kSoundChannels,
                static_cast<std::size_t>(part) * kSoundFrameBytes);
    done += part;
  }
  taken_.store(taken + count, std::memory_order_release);
  // The exchange lets one request through per refill. No lock is taken, so a wake may just miss
  // the reader; its timed sleep makes up for that.
  if (available - count < kRingFrames / 2 && !refill_asked_.exchange(true)) wake_.notify_one();
  return count;
}

void RenderedTrackStream::ReadAhead() {
  std::int64_t written = written_.load();
  for (;;) {
    // Cleared before the room is measured, so that a request made from here on still cuts the
    // sleep short.
    refill_asked_.store(false);
    const std::int64_t room = kRingFrames - (written - taken_.load(std::memory_order_acquire));
    const std::int64_t wanted = std::min(room, file_->frames() - written);
    // Reads only a full portion or the rest of the file. With 20000 frames free and more than that
    // left to read, it sleeps instead.
    if (wanted >= std::min(kReadFrames, file_->frames() - written) && wanted > 0) {
      const std::int64_t at = written % kRingFrames;
      const std::int64_t part = std::min({wanted, kReadFrames, kRingFrames - at});
      const ssize_t got =
          pread(file_->descriptor(), ring_.data() + at * kSoundChannels,
                static_cast<std::size_t>(part) * kSoundFrameBytes,
                static_cast<off_t>(RenderedTrackFile::kDataOffset + written * kSoundFrameBytes));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        // Removed under it, cut short or unreadable: what was read still plays, then the end.
        failed_.store(true);
        return;
      }
      written += got / kSoundFrameBytes;
      written_.store(written, std::memory_order_release);
      if (got % kSoundFrameBytes != 0) {
        failed_.store(true);
        return;
      }
      continue;
    }
    if (written >= file_->frames()) return;
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, kReadInterval, [this] { return stopping_ || refill_asked_.load(); });
    if (stopping_) return;
  }
}

}  // namespace vonkel::platform
