#pragma once
// The SDL audio devices of the cues and of the music, opened when a sound or the music is first
// asked for rather than at start-up: their start comes after the first picture is shown. The
// music has a device of its own with long blocks, so that music costs few wake-ups, while cues
// keep short ones; where the sound hardware serves one device only, or the caller says that
// every device would write the same output, the cues play on the music's. The music's tracks are
// rendered ahead into the user's cache folder.

#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/sdl/rendered_track_cache.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_music_device.h"

namespace vonkel::platform {

// Where the cues play: on a device of their own, or on the music's.
enum class CueDevice { kOwn, kMusics };

// kMusics when SDL is set to record what is heard into one file (SDL_AUDIODRIVER=disk, its
// disk driver): every device opened would write that file, over each other.
CueDevice CueDeviceForSdlDriver();

class DeferredSdlAudio {
 public:
  // The rendered tracks are kept in the user's cache folder below `cache_byte_limit`; with 0
  // nothing is rendered and every track is synthesised as it plays.
  explicit DeferredSdlAudio(PostToUi post_to_ui,
                            std::uint64_t cache_byte_limit = RenderedTrackCache::kDefaultByteLimit,
                            CueDevice cues = CueDevice::kOwn);
  ~DeferredSdlAudio();
  DeferredSdlAudio(const DeferredSdlAudio&) = delete;
  DeferredSdlAudio& operator=(const DeferredSdlAudio&) = delete;

  WaveOutput& wave_output() { return wave_; }
  MusicDevice& music() { return music_; }
  bool opened() const { return music_audio_ != nullptr; }
  // Opens the device and builds the outputs, unless that was done; the outputs do it
  // themselves when first used.
  void Open();

 private:
  class Wave final : public WaveOutput {
   public:
    explicit Wave(DeferredSdlAudio& owner) : owner_(owner) {}
    void Play(std::shared_ptr<const std::vector<std::uint8_t>> wave_file) override;
    void Stop() override;

   private:
    DeferredSdlAudio& owner_;
  };
  class Music final : public MusicDevice {
   public:
    explicit Music(DeferredSdlAudio& owner) : owner_(owner) {}
    void Open(const std::string& path) override;
    void Play() override;
    void Stop() override;
    void Close() override;
    void Rewind() override;
    bool IsPlaying() const override;
    void SetVolume(int percent) override;

   private:
    DeferredSdlAudio& owner_;
  };

  SdlWaveOutput& real_wave();
  SdlMusicDevice& real_music();

  PostToUi post_to_ui_;
  const CueDevice cues_;
  // Handed to the real music device when it is made.
  int music_volume_ = 100;
  // Outlives the music that plays from it and renders into it.
  RenderedTrackCache rendered_tracks_;
  Wave wave_{*this};
  Music music_{*this};
  // Destroyed in reverse: the outputs before the devices they play on.
  std::unique_ptr<SdlAudio> music_audio_;
  std::unique_ptr<SdlAudio> cue_audio_;
  std::unique_ptr<SdlWaveOutput> real_wave_;
  std::unique_ptr<SdlMusicDevice> real_music_;
};

}  // namespace vonkel::platform
