#pragma once
// Sound through SDL: an audio device that plays WAV cues (one cue at a time) and the MIDI music,
// mixed by the program itself. The device runs only while something sounds: after a quiet spell
// it is closed, so that silence costs no processor time, and the next sound opens it again.

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace vonkel::platform {

struct SdlAudioLibrary;

// The device's format, fixed: SDL converts to whatever the hardware takes.
inline constexpr int kSoundRate = 44100;
inline constexpr int kSoundChannels = 2;
inline constexpr int kSoundFrameBytes = kSoundChannels * 2;  // 16-bit samples

// Frames a device plays at a time. Cues want short blocks, to start promptly (about 23 ms);
// the music, which nothing waits for, long ones: its device then wakes a quarter as often.
inline constexpr int kCueBlockFrames = 1024;
inline constexpr int kMusicBlockFrames = 4096;

// Sound already in the device's format: 16-bit stereo at kSoundRate, left sample first.
using DeviceSamples = std::vector<std::int16_t>;

// What the music adds to each block the device plays. Called on the audio thread with the
// device locked.
class MusicRenderer {
 public:
  virtual ~MusicRenderer() = default;
  // Writes `frames` frames into `block` and returns true, or returns false and leaves the block
  // as it is when the music has nothing to sound.
  virtual bool Render(std::int16_t* block, int frames) = 0;
};

class SdlAudio {
 public:
  // Opens the device at once, to learn whether there is one. With `post_to_ui` the audio thread
  // asks there for the device to be closed once nothing has sounded for `quiet_before_close`;
  // without it the device stays open. When no device can be opened the program goes on
  // silently: cues are skipped and the music reports NoSoundDevice with the driver's text.
  explicit SdlAudio(PostToUi post_to_ui = nullptr,
                    std::chrono::milliseconds quiet_before_close = std::chrono::seconds(3),
                    int block_frames = kCueBlockFrames);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // True when the machine has a device to play on (it may be closed for the quiet just now).
  bool is_open() const { return usable_; }
  // Why no device could be opened; empty when one could.
  const std::string& open_error() const { return open_error_; }
  // True while the device runs, its thread included.
  bool running() const { return device_ != 0; }

  // Starts a cue from its beginning, cutting off the one that sounds; false when the device
  // cannot be opened.
  bool PlayCue(std::shared_ptr<const DeviceSamples> cue);
  void StopCue();
  // The music mixed under the cues; nullptr for none. The renderer must outlive its use.
  void SetMusicRenderer(MusicRenderer* renderer);
  // Opens the device again after a quiet spell; false when it cannot be opened.
  bool Wake();

  // Keeps the audio thread out while the music changes what it renders.
  class Lock {
   public:
    explicit Lock(SdlAudio& audio);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    const SdlAudioLibrary* sdl_;
    SDL_AudioDeviceID device_;
  };

 private:
  static void SDLCALL FillBlock(void* self, Uint8* stream, int bytes);
  void Mix(std::int16_t* block, int frames);
  bool OpenDevice();
  void CloseDevice();
  void CloseIfStillQuiet();

  PostToUi post_to_ui_;
  const std::int64_t quiet_frames_before_close_;
  const int block_frames_;
  bool usable_ = false;
  std::string open_error_;
  // Loaded when the device first opens.
  const SdlAudioLibrary* sdl_ = nullptr;
  SDL_AudioDeviceID device_ = 0;

  // Touched by the audio thread with the device locked.
  MusicRenderer* music_ = nullptr;
  std::shared_ptr<const DeviceSamples> cue_;
  std::size_t cue_position_ = 0;  // in samples
  std::int64_t quiet_frames_ = 0;
  bool close_asked_ = false;

  // A close asked for by the audio thread of a device that is gone is dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The one shared cue output: a new cue cuts off the one before it. Cues play on `audio`, or on
// `fallback` when `audio` cannot be opened: sound hardware that serves one program at a time
// is already held by the fallback's music.
class SdlWaveOutput final : public WaveOutput {
 public:
  explicit SdlWaveOutput(SdlAudio& audio, SdlAudio* fallback = nullptr)
      : audio_(audio), fallback_(fallback) {}
  SdlWaveOutput(const SdlWaveOutput&) = delete;
  SdlWaveOutput& operator=(const SdlWaveOutput&) = delete;

  void Play(std::shared_ptr<const std::vector<std::uint8_t>> wave_file) override;
  void Stop() override;

 private:
  SdlAudio& audio_;
  SdlAudio* const fallback_;
  // The last cue converted, and the file it came from: playing it again skips the decoding.
  std::shared_ptr<const std::vector<std::uint8_t>> converted_source_;
  std::shared_ptr<const DeviceSamples> converted_;
};

// A WAV file in any of the encodings SDL reads, converted to the device's format; nullptr when
// it cannot be decoded.
std::shared_ptr<const DeviceSamples> DecodeWave(const std::vector<std::uint8_t>& wave_file);

}  // namespace vonkel::platform
