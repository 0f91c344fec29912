#pragma once
// A rendered track played from its file. A thread of its own reads ahead into a ring of a few
// seconds, and the audio thread only takes from the ring: a slow or stalled disk makes the music
// pause, never the audio thread wait.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sdl/rendered_track_cache.h"

namespace vonkel::platform {

class RenderedTrackStream {
 public:
  // Plays from `first_frame` of the file on.
  explicit RenderedTrackStream(std::shared_ptr<const RenderedTrackFile> file,
                               std::int64_t first_frame = 0);
  // Stops the reading thread.
  ~RenderedTrackStream();
  RenderedTrackStream(const RenderedTrackStream&) = delete;
  RenderedTrackStream& operator=(const RenderedTrackStream&) = delete;

  // On the audio thread: copies up to `frames` frames into `block` and returns how many; fewer
  // when the reading lags behind or the file has ended.
  int Take(std::int16_t* block, int frames);
  // True when every frame has been taken, or the file could not be read on.
  bool finished() const;

 private:
  void ReadAhead();

  const std::shared_ptr<const RenderedTrackFile> file_;
  std::vector<std::int16_t> ring_;
  // The file's frames written into and taken from the ring so far; only ever grow.
  std::atomic<std::int64_t> written_{0};
  std::atomic<std::int64_t> taken_{0};
  std::atomic<bool> failed_{false};
  // Set by the audio thread when the ring runs low, so that the reader fills it at once.
  std::atomic<bool> refill_asked_{false};

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread reader_;
};

}  // namespace vonkel::platform
