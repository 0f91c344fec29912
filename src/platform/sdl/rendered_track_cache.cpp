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
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <random>
#include <utility>

#include "platform/posix/user_cache_folder.h"
#include "platform/sdl/fluid_synth_library.h"
#include "platform/sdl/music_synthesiser.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/watched_call.h"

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

struct CachedFile {
  std::string name;
  std::uint64_t bytes;
  std::time_t used;
};

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// A finished rendering's name, as Render gives it.
bool IsRenderingName(const std::string& name) {
  const std::size_t extension = std::strlen(kExtension);
  return name.size() == kNameLength + extension &&
         std::all_of(name.begin(), name.begin() + kNameLength, IsHexDigit) &&
         name.compare(kNameLength, extension, kExtension) == 0;
}

constexpr std::size_t kUnfinishedSuffixLength = 6;
constexpr char kSuffixLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";

bool IsUnfinishedName(const std::string& name) {
  const std::size_t prefix = std::strlen(kUnfinishedPrefix);
  return name.size() == prefix + kUnfinishedSuffixLength &&
         name.compare(0, prefix, kUnfinishedPrefix) == 0 &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix), name.end(),
                     [](char c) { return std::strchr(kSuffixLetters, c) != nullptr && c != '\0'; });
}

// A file of the user's own with no other name: the only kind the cache reads or removes. A
// second name would be someone else's way in to it.
bool OwnOrdinaryFile(const struct stat& info) {
  return S_ISREG(info.st_mode) && info.st_uid == geteuid() && info.st_nlink == 1;
}

// The file name for the track, or empty when the SoundFont cannot be looked at.
std::string NameFor(const std::string& sound_font, const std::vector<std::uint8_t>& midi,
                    std::int64_t track_frames) {
  struct stat font {};
  if (stat(sound_font.c_str(), &font) != 0) return {};
  TrackHash hash;
  hash.Add(kRenderingKind, std::strlen(kRenderingKind));
  hash.AddValue(kSoundRate);
  hash.Add(sound_font.data(), sound_font.size() + 1);
  hash.AddValue(static_cast<std::int64_t>(font.st_size));
  hash.AddValue(static_cast<std::int64_t>(font.st_mtim.tv_sec));
  hash.AddValue(static_cast<std::int64_t>(font.st_mtim.tv_nsec));
  hash.AddValue(track_frames);
  hash.Add(midi.data(), midi.size());
  return hash.Hex();
}

// Tells a track from another while it waits to be rendered, without asking the file system.
std::string QueueKey(const std::vector<std::uint8_t>& midi, std::int64_t track_frames) {
  TrackHash hash;
  hash.AddValue(track_frames);
  hash.Add(midi.data(), midi.size());
  return hash.Hex();
}

// A new file for a rendering under way, made in `folder` with a name no other file has.
int CreateUnfinished(int folder, std::string& name) {
  std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kSuffixLetters - 2);
  for (int attempt = 0; attempt < 32; ++attempt) {
    name = kUnfinishedPrefix;
    for (std::size_t i = 0; i < kUnfinishedSuffixLength; ++i)
      name += kSuffixLetters[letter(random)];
    const int descriptor =
        openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

}  // namespace

struct RenderedTrackCache::Shared {
  Shared(std::string folder_path, std::string font, std::uint64_t limit)
      : folder(std::move(folder_path)), sound_font(std::move(font)), byte_limit(limit) {}
  ~Shared() {
    if (descriptor >= 0) close(descriptor);
  }

  // The folder, opened once (and made private if missing), or -1 when it is not to be used.
  int Folder() {
    std::lock_guard lock(mutex);
    if (descriptor >= 0 || refused) return descriptor;
    std::string reason;
    descriptor = OpenPrivateFolder(folder, true, reason);
    if (descriptor < 0) {
      refused = true;
      TellLocked(reason);
    }
    return descriptor;
  }
  void Tell(const std::string& why) {
    std::lock_guard lock(mutex);
    TellLocked(why);
  }
  void TellLocked(const std::string& why) {
    if (told) return;
    told = true;
    std::fprintf(stderr, "vonkel: the music plays without its cache of renderings: %s\n",
                 why.c_str());
  }

  const std::string folder;
  const std::string sound_font;
  std::atomic<std::uint64_t> byte_limit;
  std::atomic<bool> given_up{false};  // a look stalled: the cache is left alone for the run

  std::mutex mutex;
  int descriptor = -1;
  bool refused = false;
  bool told = false;
};

std::shared_ptr<const RenderedTrackFile> RenderedTrackCache::FindIn(
    Shared& shared, const std::vector<std::uint8_t>& midi, std::int64_t track_frames) {
  const std::string name = NameFor(shared.sound_font, midi, track_frames);
  if (name.empty()) return nullptr;
  const int folder = shared.Folder();
  if (folder < 0) return nullptr;
  const std::string file = name + kExtension;
  // Never through a link, and a pipe by that name must not hold the open up.
  const int descriptor =
      openat(folder, file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) return nullptr;
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !OwnOrdinaryFile(info)) {
    // Not a file the cache made: left where it is, and synthesised as it sounds.
    close(descriptor);
    return nullptr;
  }
  if (const int flags = fcntl(descriptor, F_GETFL); flags >= 0) {
    fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  }
  Header header{};
  const bool valid =
      pread(descriptor, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
      std::memcmp(header.magic, kMagic, sizeof kMagic) == 0 &&
      std::memcmp(header.name, name.data(), kNameLength) == 0 && header.midi_bytes == midi.size() &&
      header.track_frames == track_frames && header.frames >= track_frames &&
      info.st_size == static_cast<off_t>(sizeof header + header.frames * kSoundFrameBytes);
  if (!valid) {
    // Cut short or damaged: rendered again.
    close(descriptor);
    unlinkat(folder, file.c_str(), 0);
    return nullptr;
  }
  // Marks it as used, for the month that keeps a file.
  futimens(descriptor, nullptr);
  return std::make_shared<RenderedTrackFile>(descriptor, header.frames);
}

namespace {

// Removes renderings unused for a month, oldest first, until `bytes` more fit below `limit`;
// true when they fit and the disk keeps its reserve. Only files of the cache's own names that
// are the user's own are counted or removed.
bool MakeRoom(int folder, std::uint64_t bytes, std::uint64_t limit) {
  struct statvfs disk {};
  if (fstatvfs(folder, &disk) != 0 ||
      static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize < bytes + kDiskReserveBytes) {
    return false;
  }
  // A listing of its own: the folder's descriptor keeps no reading position of ours.
  const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return false;
  DIR* listing = fdopendir(listed);
  if (listing == nullptr) {
    close(listed);
    return false;
  }
  const std::time_t now = std::time(nullptr);
  std::vector<CachedFile> files;
  std::uint64_t total = 0;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    const bool unfinished = IsUnfinishedName(name);
    if (!unfinished && !IsRenderingName(name)) continue;
    struct stat info {};
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !OwnOrdinaryFile(info)) {
      continue;
    }
    if (unfinished) {
      if (now - info.st_mtime > kAbandonedSeconds) unlinkat(folder, name.c_str(), 0);
      continue;
    }
    total += static_cast<std::uint64_t>(info.st_size);
    files.push_back({name, static_cast<std::uint64_t>(info.st_size), info.st_mtime});
  }
  closedir(listing);
  std::sort(files.begin(), files.end(),
            [](const CachedFile& a, const CachedFile& b) { return a.used < b.used; });
  for (const CachedFile& file : files) {
    if (total + bytes <= limit) break;
    if (now - file.used < kUnusedSeconds) break;
    if (unlinkat(folder, file.name.c_str(), 0) == 0) total -= file.bytes;
  }
  return total + bytes <= limit;
}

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
    : shared_(std::make_shared<Shared>(std::move(folder), std::move(sound_font), byte_limit)),
      work_(std::make_shared<Work>()) {}

RenderedTrackCache::~RenderedTrackCache() {
  std::unique_lock lock(work_->mutex);
  work_->stopping = true;
  work_->queue.clear();
  const bool idle =
      work_->idle.wait_for(lock, kCacheCallLimit, [this] { return !work_->rendering; });
  lock.unlock();
  if (!worker_.joinable()) return;
  if (idle) {
    worker_.join();
  } else {
    worker_.detach();
    shared_->Tell(shared_->folder + ": a rendering did not stop in time and is left to end");
  }
}

void RenderedTrackCache::SetByteLimit(std::uint64_t byte_limit) {
  shared_->byte_limit.store(byte_limit);
}

std::shared_ptr<const RenderedTrackFile> RenderedTrackCache::Find(
    const std::vector<std::uint8_t>& midi, std::int64_t track_frames) {
  if (shared_->folder.empty() || track_frames <= 0 || shared_->given_up.load()) return nullptr;
  std::shared_ptr<const RenderedTrackFile> found;
  const WatchedEnd end = RunWatched<std::shared_ptr<const RenderedTrackFile>>(
      [shared = shared_, midi, track_frames](const Progress&) {
        return FindIn(*shared, midi, track_frames);
      },
      kCacheCallLimit, found);
  if (end != WatchedEnd::kFinished) {
    // A folder that does not answer now is not asked again this run.
    shared_->given_up.store(true);
    if (end != WatchedEnd::kEnding) shared_->Tell(shared_->folder + ": " + GivenUpReason(end));
    return nullptr;
  }
  return found;
}

void RenderedTrackCache::RenderAhead(std::vector<std::uint8_t> midi, std::int64_t track_frames,
                                     std::function<void()> rendered) {
  if (shared_->folder.empty() || track_frames <= 0 || shared_->given_up.load()) return;
  std::string key = QueueKey(midi, track_frames);
  std::lock_guard lock(work_->mutex);
  if (work_->stopping || !work_->pending.insert(key).second) return;
  work_->queue.push_back(Job{std::move(key), std::move(midi), track_frames, std::move(rendered)});
  if (work_->rendering) return;
  // A worker that found nothing more to do has left, or is just leaving.
  if (worker_.joinable()) worker_.join();
  work_->rendering = true;
  worker_ = std::thread([shared = shared_, work = work_] { RenderQueued(shared, work); });
}

bool RenderedTrackCache::WaitUntilIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(work_->mutex);
  return work_->idle.wait_for(lock, limit, [this] { return !work_->rendering; });
}

void RenderedTrackCache::RenderQueued(const std::shared_ptr<Shared>& shared,
                                      const std::shared_ptr<Work>& work) {
  LowestPriorityForThisThread();
  for (;;) {
    Job job;
    {
      std::lock_guard lock(work->mutex);
      if (work->queue.empty() || work->stopping) {
        work->rendering = false;
        work->idle.notify_all();
        return;
      }
      job = std::move(work->queue.front());
      work->queue.pop_front();
    }
    bool ready = false;
    try {
      ready = Render(*shared, *work, job);
    } catch (const std::exception&) {
      // No synthesiser or SoundFont: the track is synthesised as it sounds, which says why.
    }
    if (ready && job.rendered) job.rendered();
    std::lock_guard lock(work->mutex);
    work->pending.erase(job.key);
  }
}

bool RenderedTrackCache::Render(Shared& shared, const Work& work, const Job& job) {
  if (shared.given_up.load()) return false;
  const std::string name = NameFor(shared.sound_font, job.midi, job.track_frames);
  if (name.empty()) return false;
  const int folder = shared.Folder();
  if (folder < 0) return false;
  const std::int64_t most_frames = job.track_frames + kRingOutLimitFrames;
  if (!MakeRoom(folder, sizeof(Header) + static_cast<std::uint64_t>(most_frames) * kSoundFrameBytes,
                shared.byte_limit.load())) {
    return false;
  }
  MusicSynthesiser synthesiser(shared.sound_font, kSoundRate);
  const FluidSynthLibrary& fluid = synthesiser.fluid();
  _fluid_player_t* player = synthesiser.StartTrack(job.midi);
  if (player == nullptr) return false;

  std::string unfinished;
  const int descriptor = CreateUnfinished(folder, unfinished);
  if (descriptor < 0) {
    fluid.delete_player(player);
    return false;
  }
  std::vector<std::int16_t> block(static_cast<std::size_t>(kRenderBlockFrames) * kSoundChannels);
  std::int64_t frames = 0;
  bool written = true;
  while (written && !work.Stopping()) {
    const bool rung_out =
        frames >= job.track_frames && fluid.active_voice_count(synthesiser.synth()) == 0;
    if (rung_out || frames >= most_frames) break;
    fluid.write_s16(synthesiser.synth(), kRenderBlockFrames, block.data(), 0, kSoundChannels,
                    block.data(), 1, kSoundChannels);
    written = WriteAll(descriptor, block.data(), block.size() * sizeof(std::int16_t),
                       static_cast<off_t>(sizeof(Header) + frames * kSoundFrameBytes));
    frames += kRenderBlockFrames;
  }
  fluid.delete_player(player);

  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  std::memcpy(header.name, name.data(), kNameLength);
  header.midi_bytes = job.midi.size();
  header.track_frames = job.track_frames;
  header.frames = frames;
  const std::string file = name + kExtension;
  // On the disk before it takes its name, so that a machine switched off leaves either the whole
  // file or none.
  const bool finished = written && !work.Stopping() &&
                        WriteAll(descriptor, &header, sizeof header, 0) && fsync(descriptor) == 0 &&
                        renameat(folder, unfinished.c_str(), folder, file.c_str()) == 0;
  close(descriptor);
  if (!finished) unlinkat(folder, unfinished.c_str(), 0);
  return finished;
}

}  // namespace vonkel::platform
