#include "platform/sdl/sdl_music_device.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cmath>
#include <stdexcept>
#include <utility>

#include "platform/midi_file.h"
#include "platform/package_file.h"
#include "platform/sdl/fluid_synth_library.h"

namespace vonkel::platform {

SdlMusicDevice::SdlMusicDevice(SdlAudio& audio, PostToUi post_to_ui, std::string sound_font)
    : audio_(audio), post_to_ui_(std::move(post_to_ui)), sound_font_(std::move(sound_font)) {
  audio_.SetMusicRenderer(this);
}

SdlMusicDevice::~SdlMusicDevice() {
  // Taken out under the device's lock: no block is being rendered once this returns.
  audio_.SetMusicRenderer(nullptr);
  active_playback_.store(0);
  if (player_ != nullptr) fluid_->delete_player(player_);
  if (synth_ != nullptr) fluid_->delete_synth(synth_);
  if (settings_ != nullptr) fluid_->delete_settings(settings_);
}

void SdlMusicDevice::MakeSynthesiser() {
  if (synth_ != nullptr) return;
  fluid_ = &LoadFluidSynth();
  // Kept after a failed attempt, so that the next one does not make a second.
  if (settings_ == nullptr) settings_ = fluid_->new_settings();
  if (settings_ == nullptr) throw std::runtime_error("Cannot set up the MIDI synthesiser");
  fluid_->settings_setnum(settings_, "synth.sample-rate", kSoundRate);
  // As loud as the music has always been played; FluidSynth's own default is far softer.
  fluid_->settings_setnum(settings_, "synth.gain", 1.2);
  // Only the instruments the tracks choose are read from the SoundFont, and without the
  // helper threads a whole-font load would start.
  fluid_->settings_setint(settings_, "synth.dynamic-sample-loading", 1);
  synth_ = fluid_->new_synth(settings_);
  if (synth_ == nullptr) throw std::runtime_error("Cannot set up the MIDI synthesiser");
  if (fluid_->load_sound_font(synth_, sound_font_.c_str(), 1) == FLUID_FAILED) {
    fluid_->delete_synth(synth_);
    synth_ = nullptr;
    throw std::runtime_error("Cannot open the SoundFont " + sound_font_);
  }
#ifdef __GLIBC__
  // Reading the SoundFont leaves megabytes of freed parsing buffers in the heap; they go back to
  // the system rather than stay with the menu for the whole run.
  malloc_trim(0);
#endif
}

void SdlMusicDevice::Open(const std::string& path) {
  Close();
  if (!audio_.is_open()) throw NoSoundDevice(audio_.open_error());

  PackageFile file = ReadPackageFile(path, kSoundFileLimit);
  if (!file.read()) throw std::runtime_error("Cannot open " + path + ": " + file.reason);
  const auto midi = PlayableMidiData(file.bytes);
  if (!midi) throw std::runtime_error("Not a complete MIDI file: " + path);
  MakeSynthesiser();
  // The synthesiser takes only plain MIDI data: a RIFF wrapping and trailing bytes stay out.
  music_data_.assign(midi->begin(), midi->end());
  track_frames_ = -1;
  if (const auto seconds = MidiPlayingSeconds(music_data_)) {
    track_frames_ = std::llround(*seconds * kSoundRate);
  }
  open_ = true;
}

void SdlMusicDevice::Play() {
  if (!open_ || IsPlaying()) return;
  if (!audio_.Wake()) throw std::runtime_error("Cannot play music: " + audio_.open_error());
  const std::uint64_t playback = next_playback_++;
  played_out_ = false;
  last_playback_ = playback;
  SdlAudio::Lock lock(audio_);
  if (paused_) {
    // A stopped track goes on with what it had left.
    paused_ = false;
    fluid_->player_play(player_);
    sounding_ = true;
    active_playback_.store(playback);
    return;
  }
  StartFromTop(playback);
}

void SdlMusicDevice::StartFromTop(std::uint64_t playback) {
  // The previous track's last notes stop here, and every channel is as on a new synthesiser.
  fluid_->system_reset(synth_);
  if (player_ != nullptr) fluid_->delete_player(player_);
  player_ = fluid_->new_player(synth_);
  if (player_ == nullptr ||
      fluid_->player_add_mem(player_, music_data_.data(), music_data_.size()) != FLUID_OK ||
      fluid_->player_play(player_) != FLUID_OK) {
    Halt();
    PostNotice(playback, false);
    return;
  }
  frames_left_ = track_frames_;
  sounding_ = true;
  // Taken before the first block is rendered, so an end that comes at once still finds it.
  active_playback_.store(playback);
}

void SdlMusicDevice::Halt() {
  if (player_ != nullptr) {
    fluid_->player_stop(player_);
    fluid_->delete_player(player_);
    player_ = nullptr;
  }
  if (synth_ != nullptr) fluid_->all_sounds_off(synth_, -1);
  sounding_ = false;
}

void SdlMusicDevice::Stop() {
  const std::uint64_t playback = active_playback_.exchange(0);
  if (playback == 0) return;  // not playing, or it just played out and reports that itself
  {
    SdlAudio::Lock lock(audio_);
    // Held where it is: nothing is rendered until it plays on.
    fluid_->player_stop(player_);
    sounding_ = false;
  }
  paused_ = true;
  PostNotice(playback, false);
}

void SdlMusicDevice::Close() {
  if (!open_) return;
  const std::uint64_t playback = active_playback_.exchange(0);
  // A track that played out (or never played) rings on until the next one starts.
  if (playback != 0 || paused_) {
    SdlAudio::Lock lock(audio_);
    Halt();
  }
  open_ = false;
  music_data_.clear();
  track_frames_ = -1;
  paused_ = false;
  played_out_ = false;
  last_playback_ = 0;
  if (playback != 0) PostNotice(playback, false);
}

void SdlMusicDevice::Rewind() {
  if (!open_) return;
  const std::uint64_t playback = active_playback_.exchange(0);
  SdlAudio::Lock lock(audio_);
  if (playback != 0) {
    // The same playback again from the top, with no notice.
    StartFromTop(playback);
    return;
  }
  if (paused_) Halt();
  paused_ = false;
  played_out_ = false;
  last_playback_ = 0;
}

bool SdlMusicDevice::Render(std::int16_t* block, int frames) {
  if (!sounding_) return false;
  fluid_->write_s16(synth_, frames, block, 0, kSoundChannels, block, 1, kSoundChannels);
  if (active_playback_.load() != 0) {
    const bool ended = frames_left_ >= 0 ? frames_left_ <= frames
                                         : fluid_->player_status(player_) == FLUID_PLAYER_DONE;
    if (frames_left_ > frames) frames_left_ -= frames;
    if (ended) {
      const std::uint64_t playback = active_playback_.exchange(0);
      if (playback != 0) PostNotice(playback, true);
    }
  } else if (fluid_->active_voice_count(synth_) == 0) {
    // Played out and rung out: nothing more will sound until the next track.
    sounding_ = false;
  }
  return true;
}

void SdlMusicDevice::PostNotice(std::uint64_t playback, bool played_out) {
  post_to_ui_([this, alive = std::weak_ptr<bool>(alive_), playback, played_out] {
    if (alive.expired()) return;
    if (played_out && playback == last_playback_) played_out_ = true;
    if (on_notify) on_notify();
  });
}

}  // namespace vonkel::platform
