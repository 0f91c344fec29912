#pragma once
// A fixture for the SDL sound backend against SDL's disk driver: the output file fills at a
// steady pace, so its length serves as the clock and its samples show what was heard.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_music_device.h"

namespace vonkel::platform {

namespace fs = std::filesystem;

inline constexpr int kOutputRate = 44100;
inline constexpr std::size_t kBytesPerFrame = 4;  // 16-bit stereo
inline constexpr auto kGiveUpAfter = std::chrono::seconds(30);

using Bytes = std::vector<std::uint8_t>;

// The small General MIDI font of Debian's timgm6mb-soundfont package, which the program uses
// too; tests of the device's behaviour name it here, apart from the program's constant.
inline std::string QuickSoundFont() {
  const std::string small = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  return fs::exists(small) ? small : std::string(kDefaultSoundFont);
}

inline void PutLittleEndian(Bytes& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A 16-bit PCM WAV file holding a 440 Hz square wave: two copies that overlap in time add up
// to twice its amplitude somewhere, whatever their offset.
inline std::shared_ptr<const Bytes> ToneWave(double seconds, int amplitude, int rate,
                                             int channels) {
  const auto frames = static_cast<std::uint32_t>(seconds * rate);
  const std::uint32_t data_size = frames * 2 * static_cast<std::uint32_t>(channels);
  Bytes wave{'R', 'I', 'F', 'F'};
  PutLittleEndian(wave, 36 + data_size, 4);
  for (char c : std::string("WAVEfmt ")) wave.push_back(static_cast<std::uint8_t>(c));
  PutLittleEndian(wave, 16, 4);
  PutLittleEndian(wave, 1, 2);  // PCM
  PutLittleEndian(wave, static_cast<std::uint32_t>(channels), 2);
  PutLittleEndian(wave, static_cast<std::uint32_t>(rate), 4);
  PutLittleEndian(wave, static_cast<std::uint32_t>(rate * channels * 2), 4);
  PutLittleEndian(wave, static_cast<std::uint32_t>(channels * 2), 2);
  PutLittleEndian(wave, 16, 2);
  for (char c : std::string("data")) wave.push_back(static_cast<std::uint8_t>(c));
  PutLittleEndian(wave, data_size, 4);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const int value =
        (i * 440 * 2 / static_cast<std::uint32_t>(rate)) % 2 == 0 ? amplitude : -amplitude;
    for (int c = 0; c < channels; ++c) {
      PutLittleEndian(wave, static_cast<std::uint16_t>(static_cast<std::int16_t>(value)), 2);
    }
  }
  return std::make_shared<const Bytes>(std::move(wave));
}

// A format-0 MIDI file: middle C then E, each held for `beats` quarter notes at 120 beats a
// minute, then the end of the track.
inline Bytes TwoNoteMidi(int beats) {
  constexpr int kTicksPerBeat = 96;
  const int ticks = beats * kTicksPerBeat;
  Bytes events;
  auto delta = [&events](int value) {
    Bytes digits{static_cast<std::uint8_t>(value & 0x7F)};
    for (value >>= 7; value > 0; value >>= 7) {
      digits.insert(digits.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    }
    events.insert(events.end(), digits.begin(), digits.end());
  };
  for (std::uint8_t key : {60, 64}) {
    delta(0);
    events.insert(events.end(), {0x90, key, 100});
    delta(ticks);
    events.insert(events.end(), {0x80, key, 0});
  }
  delta(0);
  events.insert(events.end(), {0xFF, 0x2F, 0x00});

  Bytes midi{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, kTicksPerBeat, 'M', 'T', 'r', 'k'};
  const auto length = static_cast<std::uint32_t>(events.size());
  for (int shift = 24; shift >= 0; shift -= 8)
    midi.push_back(static_cast<std::uint8_t>(length >> shift));
  midi.insert(midi.end(), events.begin(), events.end());
  return midi;
}

// Work posted from any thread, run on the test's thread when it asks.
class UiQueue {
 public:
  PostToUi Poster() {
    return [this](std::function<void()> work) {
      std::lock_guard lock(mutex_);
      work_.push_back(std::move(work));
      posted_.notify_all();
    };
  }
  // Runs the next piece of work, waiting for it if need be; false when none came.
  bool RunNext() {
    std::unique_lock lock(mutex_);
    if (!posted_.wait_for(lock, kGiveUpAfter, [this] { return !work_.empty(); })) return false;
    std::function<void()> work = std::move(work_.front());
    work_.pop_front();
    lock.unlock();
    work();
    return true;
  }
  std::size_t pending() {
    std::lock_guard lock(mutex_);
    return work_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> work_;
};

class SdlAudioLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    folder_ = fs::temp_directory_path() / ("vonkel-sdl-audio-" + std::to_string(seed()));
    fs::create_directories(folder_);
    output_file_ = (folder_ / "output.raw").string();
    // Read when the audio device opens. The delay makes the disk driver run about four
    // times faster than real time.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output_file_.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    audio_.emplace();
    ASSERT_TRUE(audio_->is_open()) << audio_->open_error();
  }
  void TearDown() override {
    music_.reset();
    waves_.reset();
    audio_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  std::string WriteFile(const std::string& name, const Bytes& bytes) {
    const std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::size_t FramesWritten() const {
    std::error_code error;
    const auto size = fs::file_size(output_file_, error);
    return error ? 0 : static_cast<std::size_t>(size) / kBytesPerFrame;
  }
  // Waits until the device has written `seconds` more of sound: the output's own clock.
  void LetSoundRun(double seconds) {
    const std::size_t target = FramesWritten() + static_cast<std::size_t>(seconds * kOutputRate);
    const auto give_up = std::chrono::steady_clock::now() + kGiveUpAfter;
    while (FramesWritten() < target) {
      ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the disk driver stopped writing";
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // Closes the device (flushing its file) and returns the left channel of everything written.
  std::vector<int> CloseAndReadOutput() {
    music_.reset();
    waves_.reset();
    audio_.reset();
    std::ifstream file(output_file_, std::ios::binary);
    Bytes raw{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<int> left;
    for (std::size_t i = 0; i + kBytesPerFrame <= raw.size(); i += kBytesPerFrame) {
      left.push_back(static_cast<std::int16_t>(raw[i] | (raw[i + 1] << 8)));
    }
    return left;
  }
  SdlMusicDevice& Music(const std::string& sound_font = QuickSoundFont(),
                        RenderedTrackCache* rendered_tracks = nullptr) {
    music_ = std::make_unique<SdlMusicDevice>(*audio_, ui_.Poster(), sound_font, rendered_tracks);
    music_->on_track_end = [this](TrackEnd end) {
      notices_.push_back(end == TrackEnd::kPlayedOut ? "played out"
                         : end == TrackEnd::kFailed  ? "failed"
                                                     : "ended early");
    };
    return *music_;
  }
  static int Peak(const std::vector<int>& samples, std::size_t from = 0,
                  std::size_t to = SIZE_MAX) {
    int peak = 0;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i) {
      peak = std::max(peak, std::abs(samples[i]));
    }
    return peak;
  }

  fs::path folder_;
  std::string output_file_;
  std::optional<SdlAudio> audio_;
  std::unique_ptr<SdlWaveOutput> waves_;
  std::unique_ptr<SdlMusicDevice> music_;
  UiQueue ui_;
  std::vector<std::string> notices_;
};

// Threads of this process whose name SDL gives its audio threads.
inline int AudioThreads() {
  int count = 0;
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name.rfind("SDLAudio", 0) == 0) ++count;
  }
  return count;
}

#define SKIP_WITHOUT_SOUND_FONT(path)                                           \
  if (!fs::exists(path)) {                                                      \
    GTEST_SKIP() << "no SoundFont at " << (path) << " to synthesise MIDI with"; \
  }

}  // namespace vonkel::platform
