#include "platform/sdl/sdl_music_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/midi_file.h"
#include "platform/package_file.h"
#include "platform/sdl/fluid_synth_library.h"
#include "platform/sdl/music_synthesiser.h"
#include "platform/sdl/rendered_track_stream.h"

namespace vonkel::platform {
namespace {

// How far ahead of the synthesiser a rendering that became ready takes over: time for its
// reader to fill.
constexpr std::int64_t kHandoverLeadFrames = kSoundRate;

}  // namespace

SdlMusicDevice::SdlMusicDevice(SdlAudio& audio, PostToUi post_to_ui, std::string sound_font,
                               RenderedTrackCache* rendered_tracks)
    : audio_(audio),
      post_to_ui_(std::move(post_to_ui)),
      sound_font_(std::move(sound_font)),
      rendered_tracks_(rendered_tracks) {
  audio_.SetMusicRenderer(this);
}

SdlMusicDevice::~SdlMusicDevice() {
  // Taken out under the device's lock: no block is being rendered once this returns.
  audio_.SetMusicRenderer(nullptr);
  active_playback_.store(0);
  stream_.reset();
  if (player_ != nullptr) synthesiser_->fluid().delete_player(player_);
}

MidiTrack ReadMidiTrack(const std::string& path) {
  PackageFile file = ReadPackageFile(path, kSoundFileLimit);
  if (!file.read()) throw std::runtime_error("Cannot open " + path + ": " + file.reason);
  const auto midi = PlayableMidiData(file.bytes);
  if (!midi) throw DamagedMusicFile("Not a complete MIDI file: " + path);
  // The synthesiser takes only plain MIDI data: a RIFF wrapping and trailing bytes stay out.
  MidiTrack track{std::vector<std::uint8_t>(midi->begin(), midi->end()), -1};
  if (const auto seconds = MidiPlayingSeconds(track.data)) {
    track.frames = std::llround(*seconds * kSoundRate);
  }
  return track;
}

void SdlMusicDevice::Open(const std::string& path) {
  Close();
  if (!audio_.is_open()) throw NoSoundDevice(audio_.open_error());

  auto [music_data, track_frames] = ReadMidiTrack(path);
  std::shared_ptr<const RenderedTrackFile> rendered;
  if (rendered_tracks_ != nullptr) rendered = rendered_tracks_->Find(music_data, track_frames);
  if (rendered == nullptr) {
    if (synthesiser_ == nullptr) {
      synthesiser_ = std::make_unique<MusicSynthesiser>(sound_font_, kSoundRate);
    }
    if (rendered_tracks_ != nullptr) {
      rendered_tracks_->RenderAhead(
          music_data, track_frames,
          [post = post_to_ui_, alive = std::weak_ptr<bool>(alive_), this, opening = opening_ + 1] {
            post([alive, this, opening] {
              if (!alive.expired()) TakeRendering(opening);
            });
          });
    }
  }
  ++opening_;
  music_data_ = std::move(music_data);
  track_frames_ = track_frames;
  rendered_ = std::move(rendered);
  open_ = true;
}

void SdlMusicDevice::Play() {
  if (!open_ || IsPlaying()) return;
  if (!audio_.Wake()) throw std::runtime_error("Cannot play music: " + audio_.open_error());
  const std::uint64_t playback = next_playback_++;
  last_playback_ = playback;
  {
    SdlAudio::Lock lock(audio_);
    if (paused_) {
      // A stopped track goes on with what it had left.
      paused_ = false;
      if (player_ != nullptr) synthesiser_->fluid().player_play(player_);
      sounding_ = true;
      active_playback_.store(playback);
      return;
    }
    StartFromTop(playback);
  }
  retired_stream_.reset();
}

void SdlMusicDevice::StartFromTop(std::uint64_t playback) {
  // The previous track's last notes stop here.
  Halt();
  if (rendered_ != nullptr) {
    stream_ = std::make_unique<RenderedTrackStream>(rendered_);
  } else {
    player_ = synthesiser_->StartTrack(music_data_);
    if (player_ == nullptr) {
      PostNotice(playback, TrackEnd::kFailed);
      return;
    }
  }
  frames_left_ = track_frames_;
  live_position_ = 0;
  sounding_ = true;
  // Taken before the first block is rendered, so an end that comes at once still finds it.
  active_playback_.store(playback);
}

void SdlMusicDevice::Halt() {
  if (player_ != nullptr) {
    synthesiser_->fluid().player_stop(player_);
    synthesiser_->fluid().delete_player(player_);
    player_ = nullptr;
  }
  if (synthesiser_ != nullptr) synthesiser_->fluid().all_sounds_off(synthesiser_->synth(), -1);
  // At most one reader exists: a handover is planned only while the synthesiser plays.
  if (stream_ != nullptr) retired_stream_ = std::move(stream_);
  if (next_stream_ != nullptr) retired_stream_ = std::move(next_stream_);
  sounding_ = false;
}

void SdlMusicDevice::Stop() {
  const std::uint64_t playback = active_playback_.exchange(0);
  if (playback == 0) return;  // not playing, or it just played out and reports that itself
  {
    SdlAudio::Lock lock(audio_);
    // Held where it is: nothing is rendered until it plays on.
    if (player_ != nullptr) synthesiser_->fluid().player_stop(player_);
    sounding_ = false;
  }
  paused_ = true;
  PostNotice(playback, TrackEnd::kStopped);
}

void SdlMusicDevice::Close() {
  if (!open_) return;
  const std::uint64_t playback = active_playback_.exchange(0);
  // A track that played out (or never played) rings on until the next one starts.
  if (playback != 0 || paused_) {
    SdlAudio::Lock lock(audio_);
    Halt();
  }
  retired_stream_.reset();
  open_ = false;
  music_data_.clear();
  rendered_.reset();
  track_frames_ = -1;
  paused_ = false;
  last_playback_ = 0;
  if (playback != 0) PostNotice(playback, TrackEnd::kStopped);
}

void SdlMusicDevice::Rewind() {
  if (!open_) return;
  const std::uint64_t playback = active_playback_.exchange(0);
  {
    SdlAudio::Lock lock(audio_);
    if (playback != 0) {
      // The same playback again from the top, with no notice.
      StartFromTop(playback);
    } else {
      if (paused_) Halt();
      paused_ = false;
      last_playback_ = 0;
    }
  }
  retired_stream_.reset();
}

bool SdlMusicDevice::Render(std::int16_t* block, int frames) {
  if (!sounding_) return false;
  int played = frames;
  bool rung_out = false;
  if (stream_ != nullptr) {
    played = TakeRendered(block, frames);
    rung_out = stream_->finished();
  } else {
    const FluidSynthLibrary& fluid = synthesiser_->fluid();
    const int live = LiveFramesBeforeHandover(frames);
    fluid.write_s16(synthesiser_->synth(), live, block, 0, kSoundChannels, block, 1,
                    kSoundChannels);
    live_position_ += live;
    if (live < frames) {
      HandOverToRendering();
      played = live +
               TakeRendered(block + static_cast<std::size_t>(live) * kSoundChannels, frames - live);
      rung_out = stream_->finished();
    } else {
      rung_out =
          active_playback_.load() == 0 && fluid.active_voice_count(synthesiser_->synth()) == 0;
    }
  }
  if (active_playback_.load() != 0) {
    bool ended = false;
    if (frames_left_ >= 0) {
      ended = frames_left_ <= played || rung_out;
      if (frames_left_ > played) frames_left_ -= played;
    } else {
      ended = synthesiser_->fluid().player_status(player_) == FLUID_PLAYER_DONE;
    }
    if (ended) {
      const std::uint64_t playback = active_playback_.exchange(0);
      if (playback != 0) PostNotice(playback, TrackEnd::kPlayedOut);
    }
  } else if (rung_out) {
    // Played out and rung out: nothing more will sound until the next track.
    sounding_ = false;
  }
  const int volume = volume_percent_.load(std::memory_order_relaxed);
  if (volume < 100) {
    // Quieter music still runs its course, so its tracks end and change as loud ones do.
    std::int16_t* const end = block + static_cast<std::size_t>(frames) * kSoundChannels;
    for (std::int16_t* sample = block; sample != end; ++sample) {
      *sample = static_cast<std::int16_t>(*sample * volume / 100);
    }
  }
  return true;
}

void SdlMusicDevice::SetVolume(int percent) {
  volume_percent_.store(std::clamp(percent, 0, 100), std::memory_order_relaxed);
}

int SdlMusicDevice::TakeRendered(std::int16_t* block, int frames) {
  // A reader that lags behind leaves the rest silent, and the track waits for it.
  const int taken = stream_->Take(block, frames);
  std::memset(block + static_cast<std::size_t>(taken) * kSoundChannels, 0,
              static_cast<std::size_t>(frames - taken) * kSoundFrameBytes);
  return taken;
}

int SdlMusicDevice::LiveFramesBeforeHandover(int frames) const {
  if (next_stream_ == nullptr || live_position_ + frames <= handover_at_) return frames;
  return static_cast<int>(std::max<std::int64_t>(0, handover_at_ - live_position_));
}

void SdlMusicDevice::HandOverToRendering() {
  const FluidSynthLibrary& fluid = synthesiser_->fluid();
  fluid.player_stop(player_);
  fluid.delete_player(player_);
  player_ = nullptr;
  fluid.all_sounds_off(synthesiser_->synth(), -1);
  stream_ = std::move(next_stream_);
}

void SdlMusicDevice::TakeRendering(std::uint64_t opening) {
  if (!open_ || opening != opening_ || rendered_ != nullptr) return;
  rendered_ = rendered_tracks_->Find(music_data_, track_frames_);
  if (rendered_ == nullptr) return;
  std::int64_t position = 0;
  {
    SdlAudio::Lock lock(audio_);
    // Paused, played out or never started: the next start plays the rendering from the top.
    if (player_ == nullptr || !sounding_ || active_playback_.load() == 0) return;
    position = live_position_;
  }
  const std::int64_t handover_at = position + kHandoverLeadFrames;
  if (handover_at >= track_frames_) return;
  auto stream = std::make_unique<RenderedTrackStream>(rendered_, handover_at);
  {
    SdlAudio::Lock lock(audio_);
    if (player_ != nullptr && live_position_ < handover_at) {
      next_stream_ = std::move(stream);
      handover_at_ = handover_at;
    }
  }
  // A reader that came too late is let go here, with the device unlocked.
}

void SdlMusicDevice::PostNotice(std::uint64_t playback, TrackEnd end) {
  post_to_ui_([this, alive = std::weak_ptr<bool>(alive_), playback, end] {
    if (alive.expired()) return;
    // A track that played out but has since been closed, replaced or started again did not.
    const bool current = playback == last_playback_;
    if (on_track_end)
      on_track_end(end == TrackEnd::kPlayedOut && !current ? TrackEnd::kStopped : end);
  });
}

}  // namespace vonkel::platform
