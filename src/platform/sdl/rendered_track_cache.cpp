/*
 * Turns MIDI tracks into files of finished samples and finds them again by a name hashed from what
 * shapes the sound. RenderAhead queues a job and starts a worker thread when none is at work; the
 * worker takes the jobs in order, makes room in the folder, synthesises into a file under a
 * temporary name and renames it once complete. Find hands out a file only when its header and size
 * agree with the request. The queue, the pending names and the two flags are shared under one
 * mutex, which is not held while a track is synthesised or its callback runs.
 */
#include "platform/sdl/rendered_track_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <utility>

#include "platform/posix/user_cache_folder.h"
#include "platform/sdl/fluid_synth_library.h"
#include "platform/sdl/music_synthesiser.h"
#include "platform/sdl/sdl_audio.h"

namespace vonkel::platform {
namespace {

// Changed whenever the synthesiser's settings change, so that old renderings are not played.
constexpr const char* kRenderingKind = "vonkel rendered track 1";
constexpr char kMagic[8] = {'V', 'O', 'N', 'K', 'P', 'C', 'M', '1'};
// Two 64-bit hashes of 16 hexadecimal digits each.
constexpr std::size_t kNameLength = 32;
constexpr const char* kExtension = ".pcm";
// The name of a finished file begins with a hexadecimal digit, so Find cannot open an unfinished
// one.
constexpr const char* kUnfinishedPrefix = ".rendering-";

// A track's last notes ring out for at most this long after its end.
constexpr std::int64_t kRingOutLimitFrames = 10LL * kSoundRate;
// The worker looks for a stop between blocks, and a file's length comes out as a multiple of this.
constexpr int kRenderBlockFrames = 16384;
// Left free on the disk for everything else.
constexpr std::uint64_t kDiskReserveBytes = 256ull * 1024 * 1024;
constexpr std::time_t kUnusedSeconds = 30L * 24 * 60 * 60;
// An unfinished file this old belongs to a run that was killed.
constexpr std::time_t kAbandonedSeconds = 60 * 60;

// Two independent 64-bit hashes of everything that decides the rendered sound.
class TrackHash {
 public:
  void Add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      fnv_ = (fnv_ ^ bytes[i]) * 0x100000001b3ULL;
      mix_ = (mix_ ^ bytes[i]) * 0x9E3779B97F4A7C15ULL;
      // Multiplying carries a change only towards the higher bits; the shift brings it back down.
      mix_ ^= mix_ >> 29;
    }
  }
  template <typename Value>
  void AddValue(const Value& value) {
    // The bytes are hashed as they lie in memory, so only values without padding belong here:
    // stray bytes between fields would change the name by chance.
    Add(&value, sizeof value);
  }
  std::string Hex() const {
    char text[kNameLength + 1];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(fnv_),
                  static_cast<unsigned long long>(mix_));
    return text;
  }

 private:
  std::uint64_t fnv_ = 0xcbf29ce484222325ULL;
  std::uint64_t mix_ = 0x243F6A8885A308D3ULL;
};

// Written as it lies in memory: 8 + 32 + 3 * 8 = 64 bytes, right before the samples. The name has
// no terminating zero.
struct Header {
  char magic[8];
  char name[kNameLength];
  std::uint64_t midi_bytes;
  std::int64_t track_frames;
  std::int64_t frames;
};
static_assert(sizeof(Header) == RenderedTrackFile::kDataOffset);

// pwrite may take only part of the data, so the rest is offered again: with 40000 of 65536 bytes
// taken, the next call writes 25536 bytes 40000 further on. False when a call fails or takes
// nothing.
bool WriteAll(int descriptor, const void* data, std::size_t size, off_t offset) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = pwrite(descriptor, bytes, size, offset);
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
    offset += written;
  }
  return true;
}

void LowestPriorityForThisThread() {
#ifdef SCHED_IDLE
  // SCHED_IDLE asks for priority 0, which the empty braces give. A refusal is ignored: the thread
  // then renders at the priority it has.
  sched_param parameters{};
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters);
#endif
}

// A file that counts towards the limit; `used` is its modification time, which Find renews.
struct CachedFile {
  std::string path;
  std::uint64_t bytes;
  std::time_t used;
};

}  // namespace

RenderedTrackFile::~RenderedTrackFile() {
  // Deleting a file only takes its name away. Its contents stay readable until this close, so
  // MakeRoom may delete a track that is still playing.
  close(descriptor_);
}

std::string RenderedTrackCache::DefaultFolder() {
  return UserCacheFolder("music");
}

RenderedTrackCache::RenderedTrackCache(std::string folder, std::string sound_font,
                                       std::uint64_t byte_limit)
    : folder_(std::move(folder)), sound_font_(std::move(sound_font)), byte_limit_(byte_limit) {}

RenderedTrackCache::~RenderedTrackCache() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  // Joined outside the lock, because the worker needs the mutex to see `stopping_`. A rendering
  // under way ends after its current block.
  if (worker_.joinable()) worker_.join();
}

std::string RenderedTrackCache::NameFor(const std::vector<std::uint8_t>& midi,
                                        std::int64_t track_frames) const {
  struct stat font {};
  if (stat(sound_font_.c_str(), &font) != 0) return {};
  TrackHash hash;
  hash.Add(kRenderingKind, std::strlen(kRenderingKind));
  hash.AddValue(kSoundRate);
  // The terminating zero is hashed too, so the end of the path cannot run into the number after
  // it.
  hash.Add(sound_font_.data(), sound_font_.size() + 1);
  hash.AddValue(static_cast<std::int64_t>(font.st_size));
  hash.AddValue(static_cast<std::int64_t>(font.st_mtim.tv_sec));
  hash.AddValue(static_cast<std::int64_t>(font.st_mtim.tv_nsec));
  hash.AddValue(track_frames);
  hash.Add(midi.data(), midi.size());
  return hash.Hex();
}

std::shared_ptr<const RenderedTrackFile> RenderedTrackCache::Find(
    const std::vector<std::uint8_t>& midi, std::int64_t track_frames) {
  if (folder_.empty() || track_frames <= 0) return nullptr;
  const std::string name = NameFor(midi, track_frames);
  if (name.empty()) return nullptr;
  const std::string path = folder_ + "/" + name + kExtension;
  // A symbolic link under this name is refused, and programs started meanwhile do not inherit the
  // descriptor.
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (descriptor < 0) return nullptr;
  Header header{};
  struct stat info {};
  // The size must match to the byte: 49152 frames of 4 bytes need 64 + 196608 = 196672 bytes. The
  // header is compared first, so the frame count is only used from a file with the right mark and
  // name.
  const bool valid =
      pread(descriptor, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
      fstat(descriptor, &info) == 0 && std::memcmp(header.magic, kMagic, sizeof kMagic) == 0 &&
      std::memcmp(header.name, name.data(), kNameLength) == 0 && header.midi_bytes == midi.size() &&
      header.track_frames == track_frames && header.frames >= track_frames &&
      info.st_size == static_cast<off_t>(sizeof header + header.frames * kSoundFrameBytes);
  if (!valid) {
    // Cut short or damaged: rendered again.
    close(descriptor);
    unlink(path.c_str());
    return nullptr;
  }
  // Marks it as used, for the month that keeps a file.
  futimens(descriptor, nullptr);
  return std::make_shared<RenderedTrackFile>(descriptor, header.frames);
}

void RenderedTrackCache::RenderAhead(std::vector<std::uint8_t> midi, std::int64_t track_frames,
                                     std::function<void()> rendered) {
  if (folder_.empty() || track_frames <= 0) return;
  std::string name = NameFor(midi, track_frames);
  if (name.empty()) return;
  std::lock_guard lock(mutex_);
  // The insertion fails for a name that is queued or being rendered, so the same track is not
  // rendered twice at once.
  if (stopping_ || !pending_.insert(name).second) return;
  queue_.push_back(Job{std::move(name), std::move(midi), track_frames, std::move(rendered)});
  // The running worker will take the job: it looks at the queue under this same lock before it
  // clears `rendering_`.
  if (rendering_) return;
  // A worker that found nothing more to do has left, or is just leaving.
  if (worker_.joinable()) worker_.join();
  // Set under the lock before the thread starts, so that the next call does not start a second
  // worker.
  rendering_ = true;
  worker_ = std::thread([this] { RenderQueued(); });
}

bool RenderedTrackCache::WaitUntilIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [this] { return !rendering_; });
}

bool RenderedTrackCache::Stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

void RenderedTrackCache::RenderQueued() {
  LowestPriorityForThisThread();
  for (;;) {
    Job job;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty() || stopping_) {
        // Cleared in the same locked step that found nothing to do. RenderAhead therefore meets
        // either a worker that will still see its job or none, and its join under the lock cannot
        // block: the worker no longer needs the mutex.
        rendering_ = false;
        idle_.notify_all();
        return;
      }
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    bool ready = false;
    try {
      ready = Render(job);
    } catch (const std::exception&) {
      // No synthesiser or SoundFont: the track is synthesised as it sounds, which says why.
    }
    // Called without the lock, so it may call Find or RenderAhead. It must not throw, as nothing
    // on this thread would catch it.
    if (ready && job.rendered) job.rendered();
    std::lock_guard lock(mutex_);
    // Erased after a failure as well, so that the track can be queued again later.
    pending_.erase(job.name);
  }
}

// Tells whether `bytes` more fit, deleting long unused files as far as needed. With a limit of
// 1024 MiB, 1000 MiB stored and 50 MiB wanted, the least recently used files go until 26 MiB are
// freed; if the oldest was used yesterday, nothing goes and the answer is false.
bool RenderedTrackCache::MakeRoom(std::uint64_t bytes) const {
  struct statvfs disk {};
  if (statvfs(folder_.c_str(), &disk) != 0 ||
      static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize < bytes + kDiskReserveBytes) {
    return false;
  }
  DIR* listing = opendir(folder_.c_str());
  if (listing == nullptr) return false;
  const std::time_t now = std::time(nullptr);
  std::vector<CachedFile> files;
  std::uint64_t total = 0;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    const std::string path = folder_ + "/" + name;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // May belong to another run that is still rendering, so it is left alone until it is old, and
    // it does not count towards the total.
    if (name.rfind(kUnfinishedPrefix, 0) == 0) {
      if (now - info.st_mtime > kAbandonedSeconds) unlink(path.c_str());
      continue;
    }
    total += static_cast<std::uint64_t>(info.st_size);
    files.push_back({path, static_cast<std::uint64_t>(info.st_size), info.st_mtime});
  }
  closedir(listing);
  std::sort(files.begin(), files.end(),
            [](const CachedFile& a, const CachedFile& b) { return a.used < b.used; });
  for (const CachedFile& file : files) {
    if (total + bytes <= byte_limit_) break;
    // The files are sorted by last use, so those after this one are newer still and stay too.
    if (now - file.used < kUnusedSeconds) break;
    if (unlink(file.path.c_str()) == 0) total -= file.bytes;
  }
  return total + bytes <= byte_limit_;
}

bool RenderedTrackCache::Render(const Job& job) {
  if (!MakePrivateFolder(folder_)) return false;
  const std::int64_t most_frames = job.track_frames + kRingOutLimitFrames;
  if (!MakeRoom(sizeof(Header) + static_cast<std::uint64_t>(most_frames) * kSoundFrameBytes)) {
    return false;
  }
  // May throw, and does so before a file or player exists that would need cleaning up.
  MusicSynthesiser synthesiser(sound_font_, kSoundRate);
  const FluidSynthLibrary& fluid = synthesiser.fluid();
  _fluid_player_t* player = synthesiser.StartTrack(job.midi);
  if (player == nullptr) return false;

  // In the same folder as the finished file, because a rename replaces a name in one step only
  // within one file system.
  std::string unfinished = folder_ + "/" + kUnfinishedPrefix + "XXXXXX";
  const int descriptor = mkostemp(unfinished.data(), O_CLOEXEC);
  if (descriptor < 0) {
    fluid.delete_player(player);
    return false;
  }
  std::vector<std::int16_t> block(static_cast<std::size_t>(kRenderBlockFrames) * kSoundChannels);
  std::int64_t frames = 0;
  bool written = true;
  while (written && !Stopping()) {
    // Done once the track's length is reached and no voice sounds; at the limit the sound is cut.
    // A track of 40000 frames whose notes have died away by then ends after the third block, at
    // 49152 frames.
    const bool rung_out =
        frames >= job.track_frames && fluid.active_voice_count(synthesiser.synth()) == 0;
    if (rung_out || frames >= most_frames) break;
    // Both channels go into one buffer: left at samples 0, 2, 4 and right at 1, 3, 5.
    fluid.write_s16(synthesiser.synth(), kRenderBlockFrames, block.data(), 0, kSoundChannels,
                    block.data(), 1, kSoundChannels);
    written = WriteAll(descriptor, block.data(), block.size() * sizeof(std::int16_t),
                       static_cast<off_t>(sizeof(Header) + frames * kSoundFrameBytes));
    frames += kRenderBlockFrames;
  }
  // The player uses the synthesiser, so it goes first; the synthesiser follows at the end of the
  // method.
  fluid.delete_player(player);

  // Written last, into the 64 bytes the samples left free, because the number of frames is known
  // only now.
  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  std::memcpy(header.name, job.name.data(), kNameLength);
  header.midi_bytes = job.midi.size();
  header.track_frames = job.track_frames;
  header.frames = frames;
  const std::string path = folder_ + "/" + job.name + kExtension;
  // On the disk before it takes its name, so that a machine switched off leaves either the whole
  // file or none.
  const bool finished = written && !Stopping() && WriteAll(descriptor, &header, sizeof header, 0) &&
                        fsync(descriptor) == 0 && rename(unfinished.c_str(), path.c_str()) == 0;
  close(descriptor);
  if (!finished) unlink(unfinished.c_str());
  return finished;
}

}  // namespace vonkel::platform
