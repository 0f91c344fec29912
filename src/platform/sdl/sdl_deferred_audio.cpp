#include "platform/sdl/sdl_deferred_audio.h"

#include <cstdlib>
#include <string_view>
#include <utility>

namespace vonkel::platform {

// SDL's disk driver writes the sound to a file, so cues and music must share a device to be mixed
// there. Unset or any other value gives cues their own.
CueDevice CueDeviceForSdlDriver() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver != nullptr && std::string_view(driver) == "disk" ? CueDevice::kMusics
                                                                 : CueDevice::kOwn;
}

// A limit of 0 passes an empty folder, which turns rendering ahead off.
DeferredSdlAudio::DeferredSdlAudio(PostToUi post_to_ui, std::uint64_t cache_byte_limit,
                                   CueDevice cues)
    : post_to_ui_(std::move(post_to_ui)),
      cues_(cues),
      rendered_tracks_(cache_byte_limit == 0 ? std::string() : RenderedTrackCache::DefaultFolder(),
                       kDefaultSoundFont, cache_byte_limit) {}

// Users go before what they use: both outputs hold references to the devices, and the cue output
// may fall back on the music's.
DeferredSdlAudio::~DeferredSdlAudio() {
  real_music_.reset();
  real_wave_.reset();
  cue_audio_.reset();
  music_audio_.reset();
}

void DeferredSdlAudio::Open() {
  if (music_audio_) return;
  constexpr auto kQuietBeforeClose = std::chrono::seconds(3);
  // Cues on the music's device sound together with it in one output.
  const bool shared = cues_ == CueDevice::kMusics;
  // The music's first: hardware that serves one device only then plays the music, and the
  // cues with it.
  music_audio_ = std::make_unique<SdlAudio>(post_to_ui_, kQuietBeforeClose,
                                            shared ? kCueBlockFrames : kMusicBlockFrames);
  // Sharing takes the cues' 1024-frame blocks, about 23 ms at 44100 Hz; 4096 frames would delay a
  // cue by up to 93 ms.
  if (shared) {
    real_wave_ = std::make_unique<SdlWaveOutput>(*music_audio_);
  } else {
    cue_audio_ = std::make_unique<SdlAudio>(post_to_ui_, kQuietBeforeClose, kCueBlockFrames);
    real_wave_ = std::make_unique<SdlWaveOutput>(*cue_audio_, music_audio_.get());
  }
  real_music_ = std::make_unique<SdlMusicDevice>(*music_audio_, post_to_ui_, kDefaultSoundFont,
                                                 &rendered_tracks_);
  real_music_->SetVolume(music_volume_);
  // The real device's notices reach whoever listens to the stand-in.
  real_music_->on_track_end = [this](TrackEnd end) {
    // Looked up at each notice, so a listener set after opening is still reached.
    if (music_.on_track_end) music_.on_track_end(end);
  };
}

SdlWaveOutput& DeferredSdlAudio::real_wave() {
  Open();
  return *real_wave_;
}

SdlMusicDevice& DeferredSdlAudio::real_music() {
  Open();
  return *real_music_;
}

void DeferredSdlAudio::Wave::Play(std::shared_ptr<const std::vector<std::uint8_t>> wave_file) {
  owner_.real_wave().Play(std::move(wave_file));
}

void DeferredSdlAudio::Wave::Stop() {
  // Nothing can sound before the device is open.
  if (owner_.opened()) owner_.real_wave().Stop();
}

void DeferredSdlAudio::Music::Open(const std::string& path) {
  owner_.real_music().Open(path);
}

void DeferredSdlAudio::Music::Play() {
  owner_.real_music().Play();
}

void DeferredSdlAudio::Music::Stop() {
  if (owner_.opened()) owner_.real_music().Stop();
}

void DeferredSdlAudio::Music::Close() {
  if (owner_.opened()) owner_.real_music().Close();
}

void DeferredSdlAudio::Music::Rewind() {
  owner_.real_music().Rewind();
}

bool DeferredSdlAudio::Music::IsPlaying() const {
  return owner_.real_music().IsPlaying();
}

// Kept even before opening: 40 set now is applied when Open builds the music device.
void DeferredSdlAudio::Music::SetVolume(int percent) {
  owner_.music_volume_ = percent;
  if (owner_.opened()) owner_.real_music().SetVolume(percent);
}

}  // namespace vonkel::platform
