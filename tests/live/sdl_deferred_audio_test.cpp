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
#include <vector>

namespace vonkel::platform {
namespace {

namespace fs = std::filesystem;

class DeferredAudioTest : public ::testing::Test {
 protected:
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
    std::vector<std::function<void()>> work = std::move(posted_);
    posted_.clear();
    lock.unlock();
    for (auto& w : work) w();
    return true;
  }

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
  EXPECT_FALSE(audio.music().IsPlaying());
  EXPECT_TRUE(audio.opened());
  EXPECT_EQ(audio.music().Length(), 1);
}

TEST_F(DeferredAudioTest, TheRealDevicesNoticeReachesTheListener) {
  if (!fs::exists(kDefaultSoundFont)) GTEST_SKIP() << "no SoundFont at " << kDefaultSoundFont;
  const fs::path track =
      fs::temp_directory_path() / ("vonkel-silent-" + std::to_string(getpid()) + ".mid");
  // A complete MIDI file whose one track ends at once.
  constexpr char kSilentTrack[] =
      "MThd\0\0\0\x06\0\0\0\x01\0\x60"
      "MTrk\0\0\0\x04\0\xFF\x2F\0";
  std::ofstream(track, std::ios::binary).write(kSilentTrack, sizeof kSilentTrack - 1);

  DeferredSdlAudio audio(Poster());
  int notices = 0;
  audio.music().on_notify = [&notices] { ++notices; };
  audio.music().Open(track.string());
  audio.music().Play();
  ASSERT_TRUE(RunPosted()) << "the track's end was never reported";
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(audio.music().Position(), audio.music().Length()) << "it played out";
  audio.music().Close();
  fs::remove(track);
}

}  // namespace
}  // namespace vonkel::platform
