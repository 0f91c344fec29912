// The sound device opened on first use: nothing starts before it is needed, and the real
// device's notices reach whoever listens to the stand-in.

#include "platform/sdl/sdl_deferred_audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "live/support/sound_output_test.h"

namespace vonkel::platform {
namespace {

namespace fs = std::filesystem;

// Fixture that stands in for the UI thread. Poster hands out a function that queues work from
// whatever thread calls it, and RunPosted takes that queue and runs it on the test's own thread. A
// test therefore sees a notice only once it calls RunPosted.
class DeferredAudioTest : public ::testing::Test {
 protected:
  // SDL's dummy driver needs no sound hardware. The variable must be set before a device opens,
  // and a test that wants another driver overrides it in its body; TearDown clears either value.
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }

  PostToUi Poster() {
    return [this](std::function<void()> work) {
      std::lock_guard lock(mutex_);
      posted_.push_back(std::move(work));
      arrived_.notify_all();
    };
  }
  // Runs what was posted, waiting up to 30 s for something to come.
  bool RunPosted() {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, std::chrono::seconds(30), [this] { return !posted_.empty(); })) {
      return false;
    }
    // The batch is taken out and the lock released before anything runs. Work that posts again
    // would otherwise lock a mutex its own thread already holds; what it posts waits for the next
    // call.
    std::vector<std::function<void()>> work = std::move(posted_);
    posted_.clear();
    lock.unlock();
    for (auto& w : work) w();
    return true;
  }

  // Guards posted_, which the posting threads and the test thread share.
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::function<void()>> posted_;
};

TEST_F(DeferredAudioTest, NothingOpensBeforeASoundOrTheMusicIsAskedFor) {
  DeferredSdlAudio audio(Poster());
  audio.wave_output().Stop();
  audio.music().Stop();
  audio.music().Close();
  EXPECT_FALSE(audio.opened()) << "stopping what cannot sound yet opens nothing";
  // Unlike the stops and the close above, this question opens the device, so it has to come after
  // the check that nothing is open.
  EXPECT_FALSE(audio.music().IsPlaying());
  EXPECT_TRUE(audio.opened());
}

TEST_F(DeferredAudioTest, TheRealDevicesNoticeReachesTheListener) {
  if (!fs::exists(kDefaultSoundFont)) GTEST_SKIP() << "no SoundFont at " << kDefaultSoundFont;
  const fs::path track =
      fs::temp_directory_path() / ("vonkel-silent-" + std::to_string(getpid()) + ".mid");
  // A complete MIDI file whose one track ends at once.
  constexpr char kSilentTrack[] =
      "MThd\0\0\0\x06\0\0\0\x01\0\x60"
      "MTrk\0\0\0\x04\0\xFF\x2F\0";
  // The literal's own terminator is left out, so 26 bytes are written: 14 of header and 12 of
  // track. The temporary stream closes at the end of the statement, so the file is complete before
  // Open reads it.
  std::ofstream(track, std::ios::binary).write(kSilentTrack, sizeof kSilentTrack - 1);

  DeferredSdlAudio audio(Poster());
  std::vector<TrackEnd> ends;
  audio.music().on_track_end = [&ends](TrackEnd end) { ends.push_back(end); };
  audio.music().Open(track.string());
  audio.music().Play();
  ASSERT_TRUE(RunPosted()) << "the track's end was never reported";
  EXPECT_EQ(ends, std::vector<TrackEnd>{TrackEnd::kPlayedOut});
  audio.music().Close();
  fs::remove(track);
}

// What is heard, recorded into one file by SDL's disk driver: a cue is in it, not overwritten by
// a second device writing the same file.
TEST_F(DeferredAudioTest, RecordingWithTheDiskDriverHoldsTheCue) {
  const fs::path recording =
      fs::temp_directory_path() / ("vonkel-recording-" + std::to_string(getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "5", 1);
  // A 16-bit stereo WAV file of 0.2 s at a steady level.
  constexpr std::uint32_t kFrames = 8820;
  // A steady level makes the cue countable: any resampling, scaling or mixing on the way would
  // show as samples of another value.
  constexpr std::int16_t kLevel = 9000;
  auto wave = std::make_shared<std::vector<std::uint8_t>>();
  // Writes the low byte first, as WAV requires: 44100 is 0xAC44 and goes out as 44 AC 00 00.
  const auto put = [&wave](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) wave->push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  const auto text = [&wave](const char* chars) {
    for (int i = 0; i < 4; ++i) wave->push_back(static_cast<std::uint8_t>(chars[i]));
  };
  text("RIFF");
  // The RIFF size leaves out its own first 8 bytes: 36 of remaining header plus 35280 of samples
  // gives 35316.
  put(36 + kFrames * 4, 4);
  text("WAVE");
  text("fmt ");
  put(16, 4);
  put(1, 2);
  put(2, 2);
  put(44100, 4);
  put(44100 * 4, 4);
  put(4, 2);
  put(16, 2);
  text("data");
  put(kFrames * 4, 4);
  for (std::uint32_t i = 0; i < kFrames * 2; ++i) put(static_cast<std::uint16_t>(kLevel), 2);
  {
    DeferredSdlAudio audio(Poster(), RenderedTrackCache::kDefaultByteLimit,
                           CueDeviceForSdlDriver());
    audio.wave_output().Play(wave);
    // Well past the cue's end at five times real time.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::error_code error;
    // 176400 bytes are one second of 16-bit stereo, against a cue of 0.2 s. While the file is
    // missing, file_size returns the largest value, so the test of error is what keeps the loop
    // waiting.
    while (fs::file_size(recording, error) < 44100 * 4 || error) {
      ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "nothing was recorded";
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Counted inside the block, while the audio object still lives; the recording is read only
    // after that object is gone.
    EXPECT_EQ(AudioThreads(), 1) << "more than one device writes the recording";
  }
  unsetenv("SDL_DISKAUDIOFILE");
  unsetenv("SDL_DISKAUDIODELAY");
  std::ifstream file(recording, std::ios::binary);
  std::vector<char> raw{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  fs::remove(recording);
  std::size_t at_level = 0;
  for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
    // The bytes go through uint8_t so that a negative char cannot spread its sign over the other
    // half: 28 and 23 hex give 0x2328, which is 9000.
    const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[i]) |
                                                  (static_cast<std::uint8_t>(raw[i + 1]) << 8));
    if (sample == kLevel) ++at_level;
  }
  // Silence around the cue does not count, so exactly 17640 samples must match; a cue played twice
  // would fail too.
  EXPECT_EQ(at_level, kFrames * 2) << "the recording lacks the cue, or holds part of it";
}

}  // namespace
}  // namespace vonkel::platform

namespace vonkel::platform {
namespace {

// The configuration's cache limit: with 0 no track is rendered into the user's cache; with a
// limit the track that played is rendered there.
TEST_F(DeferredAudioTest, CacheLimitZeroRendersNothingWhereALimitRendersTheTrack) {
  if (!fs::exists(kDefaultSoundFont)) GTEST_SKIP() << "no SoundFont at " << kDefaultSoundFont;
  const fs::path home =
      fs::temp_directory_path() / ("vonkel-cache-limit-" + std::to_string(getpid()));
  fs::create_directories(home);
  setenv("XDG_CACHE_HOME", home.c_str(), 1);
  const std::string track = (home / "tune.mid").string();
  const Bytes midi = TwoNoteMidi(1);
  std::ofstream(track, std::ios::binary)
      .write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
  const fs::path renderings = home / "vonkel" / "music";
  // A folder that does not exist yet sets the error and yields an empty range, so the answer is
  // false rather than an exception.
  const auto rendered = [&renderings] {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(renderings, error)) {
      if (entry.path().extension() == ".pcm") return true;
    }
    return false;
  };
  // Zero has to come first: both passes share one cache folder, and a rendering left by the other
  // pass would be found here.
  for (const std::uint64_t limit : {std::uint64_t{0}, RenderedTrackCache::kDefaultByteLimit}) {
    SCOPED_TRACE(limit);
    {
      DeferredSdlAudio audio(Poster(), limit);
      audio.music().Open(track);
      audio.music().Play();
      ASSERT_TRUE(RunPosted()) << "the track's end was never reported";
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      // Rendering may finish after the track's end is reported, hence the wait. With limit 0 there
      // is nothing to wait for, and a timeout falls through to the check below, which then fails.
      while (limit != 0 && !rendered() && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      audio.music().Close();
    }
    EXPECT_EQ(rendered(), limit != 0);
  }
  unsetenv("XDG_CACHE_HOME");
  fs::remove_all(home);
}

}  // namespace
}  // namespace vonkel::platform
