#pragma once
// Tracks rendered ahead: each MIDI track is synthesised once, in the background at the lowest
// priority, into a file of the user's cache folder, and played from there the next time. Playing
// samples from a file costs the machine a small fraction of synthesising them as they sound.
//
// The folder is used only when it is the user's own and nobody else can change it or what leads
// to it (user_cache_folder.h); otherwise, or when it does not answer within about a second on
// the window thread, every track is synthesised as it sounds, and stderr says why once. A file
// is played only when it is an ordinary file of the user's with no other name (never through a
// link, never a pipe), and only files of its own names are removed.
//
// A file is named by what decides its sound: the track's bytes, the SoundFont (its path, size
// and change time) and the synthesiser's settings. A file that is cut short or does not match
// its name is removed and rendered again. The folder is held below a size limit: files not used
// for a month make room; when there is still no room, or the disk is nearly full, tracks go on
// being synthesised as they sound.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vonkel::platform {

// An open rendered track: 16-bit stereo frames at the music's rate, from `data_offset` on. The
// first `track_frames` are the track; its last notes ring out in the rest.
class RenderedTrackFile {
 public:
  RenderedTrackFile(int descriptor, std::int64_t frames)
      : descriptor_(descriptor), frames_(frames) {}
  ~RenderedTrackFile();
  RenderedTrackFile(const RenderedTrackFile&) = delete;
  RenderedTrackFile& operator=(const RenderedTrackFile&) = delete;

  int descriptor() const { return descriptor_; }
  std::int64_t frames() const { return frames_; }
  static constexpr std::int64_t kDataOffset = 64;

 private:
  int descriptor_;
  std::int64_t frames_;
};

class RenderedTrackCache {
 public:
  // The cache's folder for this user; empty when there is no home to put it in.
  static std::string DefaultFolder();
  static constexpr std::uint64_t kDefaultByteLimit = 1024ull * 1024 * 1024;

  // With an empty `folder` nothing is found and nothing rendered.
  RenderedTrackCache(std::string folder, std::string sound_font,
                     std::uint64_t byte_limit = kDefaultByteLimit);
  // The size the folder is held below, from the next rendering on.
  void SetByteLimit(std::uint64_t byte_limit);
  // Gives up a rendering under way; its unfinished file is removed. Waits about a second at
  // most: a rendering held up by storage that does not answer is left to end by itself.
  ~RenderedTrackCache();
  RenderedTrackCache(const RenderedTrackCache&) = delete;
  RenderedTrackCache& operator=(const RenderedTrackCache&) = delete;

  // The track rendered, open for reading, or nullptr when it is not ready. Marks it as used.
  // Bounded: given up after about a second, and then the cache is not looked at again.
  std::shared_ptr<const RenderedTrackFile> Find(const std::vector<std::uint8_t>& midi,
                                                std::int64_t track_frames);
  // Queues the track for rendering unless it is queued already or cannot be named.
  // `rendered` is called on the rendering thread once the track's file is ready.
  void RenderAhead(std::vector<std::uint8_t> midi, std::int64_t track_frames,
                   std::function<void()> rendered = nullptr);
  // Waits until nothing is queued or being rendered; false when `limit` passed first.
  bool WaitUntilIdle(std::chrono::milliseconds limit);

 private:
  // What the rendering thread and the window thread's bounded looks share; a look given up
  // may still use it after the cache is gone.
  struct Shared;
  struct Job {
    std::string key;
    std::vector<std::uint8_t> midi;
    std::int64_t track_frames;
    std::function<void()> rendered;
  };
  // The rendering thread's queue. The thread shares it, so that a thread held up by storage that
  // does not answer can be left behind when the cache ends.
  struct Work {
    bool Stopping() const {
      std::lock_guard lock(mutex);
      return stopping;
    }
    mutable std::mutex mutex;
    std::condition_variable idle;
    std::deque<Job> queue;
    std::set<std::string> pending;  // queued or being rendered
    bool rendering = false;
    bool stopping = false;
  };
  // Find's look, on a watched thread.
  static std::shared_ptr<const RenderedTrackFile> FindIn(Shared& shared,
                                                         const std::vector<std::uint8_t>& midi,
                                                         std::int64_t track_frames);
  static void RenderQueued(const std::shared_ptr<Shared>& shared,
                           const std::shared_ptr<Work>& work);
  // True when the track's file is ready.
  static bool Render(Shared& shared, const Work& work, const Job& job);

  const std::shared_ptr<Shared> shared_;
  const std::shared_ptr<Work> work_;
  std::thread worker_;
};

}  // namespace vonkel::platform
