#pragma once
// Tracks rendered ahead: each MIDI track is synthesised once, in the background at the lowest
// priority, into a file of the user's cache folder, and played from there the next time. Playing
// samples from a file costs the machine a small fraction of synthesising them as they sound.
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
  // Gives up a rendering under way; its unfinished file is removed.
  ~RenderedTrackCache();
  RenderedTrackCache(const RenderedTrackCache&) = delete;
  RenderedTrackCache& operator=(const RenderedTrackCache&) = delete;

  // The track rendered, open for reading, or nullptr when it is not ready. Marks it as used.
  std::shared_ptr<const RenderedTrackFile> Find(const std::vector<std::uint8_t>& midi,
                                                std::int64_t track_frames);
  // Queues the track for rendering unless it is queued already or cannot be named.
  // `rendered` is called on the rendering thread once the track's file is ready.
  void RenderAhead(std::vector<std::uint8_t> midi, std::int64_t track_frames,
                   std::function<void()> rendered = nullptr);
  // Waits until nothing is queued or being rendered; false when `limit` passed first.
  bool WaitUntilIdle(std::chrono::milliseconds limit);

 private:
  struct Job {
    std::string name;
    std::vector<std::uint8_t> midi;
    std::int64_t track_frames;
    std::function<void()> rendered;
  };
  // The file name for the track, or empty when the SoundFont cannot be looked at.
  std::string NameFor(const std::vector<std::uint8_t>& midi, std::int64_t track_frames) const;
  void RenderQueued();
  // True when the track's file is ready.
  bool Render(const Job& job);
  bool MakeRoom(std::uint64_t bytes) const;
  bool Stopping() const;

  const std::string folder_;
  const std::string sound_font_;
  const std::uint64_t byte_limit_;

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::deque<Job> queue_;
  std::set<std::string> pending_;  // queued or being rendered
  bool rendering_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace vonkel::platform
