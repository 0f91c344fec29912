#pragma once
// Sound through SDL_mixer: one audio device shared by the WAV cues (one mixer channel) and the
// MIDI music (SDL_mixer's music stream, synthesised by FluidSynth).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace vonkel::platform {

// Opens the audio device once (44100 Hz, 16-bit, stereo) and closes it when destroyed. When no
// device can be opened the program goes on silently: cues are skipped and opening music fails
// with the driver's text. Outlives the outputs built on it.
class SdlAudio {
 public:
  SdlAudio();
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool is_open() const { return open_; }
  // Why no device could be opened; empty when one is open.
  const std::string& open_error() const { return open_error_; }

 private:
  bool open_ = false;
  std::string open_error_;
};

// The one shared cue output: every cue plays on the same mixer channel, so a new cue cuts off
// the one before it.
class SdlWaveOutput final : public WaveOutput {
 public:
  explicit SdlWaveOutput(SdlAudio& audio);
  ~SdlWaveOutput() override;
  SdlWaveOutput(const SdlWaveOutput&) = delete;
  SdlWaveOutput& operator=(const SdlWaveOutput&) = delete;

  void Play(std::shared_ptr<const std::vector<std::uint8_t>> wave_file) override;
  void Stop() override;

 private:
  void FreeChunk();

  SdlAudio& audio_;
  Mix_Chunk* chunk_ = nullptr;
  // The bytes `chunk_` was decoded from: playing the same cue again skips the decoding.
  std::shared_ptr<const std::vector<std::uint8_t>> chunk_source_;
};

// The small General MIDI soundfont Debian installs with FluidSynth (package timgm6mb-soundfont),
// named explicitly: the system-wide default may point at a 148 MB font when another package is
// installed, which costs a second at start-up and a lot of memory for the same tunes.
inline constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// MIDI files through FluidSynth with the given SoundFont. SDL_mixer has one music stream and
// one finished hook, so only one device may exist at a time: a second throws std::logic_error.
//
// Position and Length count whole tracks: the length is always 1 and the position becomes 1
// only when the open track has played to its end (after its notice has been delivered), so a
// stop, a close or nothing open never look like a track that played out.
class SdlMusicDevice final : public MusicDevice {
 public:
  // Notices go through `post_to_ui`, which is also called on the audio thread with the audio
  // device locked: it must only queue the work.
  SdlMusicDevice(SdlAudio& audio, PostToUi post_to_ui, std::string sound_font = kDefaultSoundFont);
  ~SdlMusicDevice() override;
  SdlMusicDevice(const SdlMusicDevice&) = delete;
  SdlMusicDevice& operator=(const SdlMusicDevice&) = delete;

  void Open(const std::string& path) override;
  void Play() override;
  void Stop() override;
  void Close() override;
  void Rewind() override;
  bool IsPlaying() const override { return active_playback_.load() != 0; }
  std::int64_t Position() const override { return played_out_ ? 1 : 0; }
  std::int64_t Length() const override { return 1; }

 private:
  static void OnMusicFinished();
  void PostNotice(std::uint64_t playback, bool played_out);
  void CloseFile();
  void RequireSoundFont() const;
  void KeepSoundFontLoaded();

  SdlAudio& audio_;
  PostToUi post_to_ui_;
  const std::string sound_font_;
  _Mix_Music* music_ = nullptr;
  std::vector<std::uint8_t> music_file_;  // the bytes music_ plays from, read once
  // A silent track kept open so that FluidSynth keeps the SoundFont's samples between tracks
  // instead of reading the whole SoundFont again on every open.
  _Mix_Music* sound_font_keeper_ = nullptr;

  // The playback under way (0: none). Whoever takes it, the finished hook on the audio thread
  // at a natural end or a stop or close on this thread, reports its end, so each end is
  // reported exactly once.
  std::atomic<std::uint64_t> active_playback_{0};
  std::uint64_t next_playback_ = 1;
  // The playback the open file last started; a notice of any other is a late one.
  std::uint64_t last_playback_ = 0;
  bool paused_ = false;  // stopped part-way: Play goes on from there
  bool played_out_ = false;

  // Queued notices of a device that is gone are dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::weak_ptr<bool> alive_token_ = alive_;
};

}  // namespace vonkel::platform
