/*
 * Mixes the music and one cue into a single SDL device, which is closed after a long quiet and
 * reopened when a cue or Wake needs it. SDL's audio thread calls FillBlock, and Mix asks the music
 * renderer for a block and adds the cue; the methods called from elsewhere change what Mix uses
 * under Lock, which keeps the callback out. After enough quiet Mix posts a request to the UI,
 * where CloseIfStillQuiet checks once more. SdlWaveOutput decodes wave files to the device's
 * format and plays them on one such device, or on a second when the first refuses.
 */
#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/sdl/sdl_audio_library.h"

namespace vonkel::platform {

// --- SdlAudio ---

SdlAudio::SdlAudio(PostToUi post_to_ui, std::chrono::milliseconds quiet_before_close,
                   int block_frames)
    : post_to_ui_(std::move(post_to_ui)),
      quiet_frames_before_close_(quiet_before_close.count() * kSoundRate / 1000),
      block_frames_(block_frames) {
  // When this first opening fails, Wake does not try again. A reopening that fails later leaves
  // the flag set, so the next Wake makes another attempt.
  usable_ = OpenDevice();
}

SdlAudio::~SdlAudio() {
  CloseDevice();
}

bool SdlAudio::OpenDevice() {
  if (sdl_ == nullptr) {
    try {
      sdl_ = &LoadSdlAudio();
    } catch (const std::exception& error) {
      open_error_ = error.what();
      return false;
    }
  }
  // Each successful start of the subsystem is matched by one quit, either below when no device
  // opens or in CloseDevice.
  if (sdl_->init_subsystem(SDL_INIT_AUDIO) != 0) {
    open_error_ = sdl_->get_error();
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kSoundRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kSoundChannels;
  wanted.samples = static_cast<Uint16>(block_frames_);
  wanted.callback = &SdlAudio::FillBlock;
  wanted.userdata = this;
  // No lock is needed, as there is no device yet whose callback could be running.
  quiet_frames_ = 0;
  close_asked_ = false;
  // No change allowed: SDL converts, so the mixing below always sees the same format.
  device_ = sdl_->open_audio_device(nullptr, 0, &wanted, nullptr, 0);
  if (device_ == 0) {
    open_error_ = sdl_->get_error();
    if (open_error_.empty()) open_error_ = "No audio device could be opened";
    sdl_->quit_subsystem(SDL_INIT_AUDIO);
    return false;
  }
  open_error_.clear();
  // SDL opens a device paused; the callback runs only from here on.
  sdl_->pause_audio_device(device_, 0);
  return true;
}

void SdlAudio::CloseDevice() {
  if (device_ == 0) return;
  // Waits for the audio thread to end: no block is being mixed once it returns.
  sdl_->close_audio_device(device_);
  device_ = 0;
  sdl_->quit_subsystem(SDL_INIT_AUDIO);
}

bool SdlAudio::Wake() {
  if (!usable_) return false;
  if (device_ == 0) return OpenDevice();
  // A close asked for during the quiet that just ended must not come through.
  Lock lock(*this);
  // A close request already on its way finds the count below the limit and gives up.
  quiet_frames_ = 0;
  return true;
}

void SdlAudio::CloseIfStillQuiet() {
  if (device_ == 0) return;
  {
    Lock lock(*this);
    if (quiet_frames_ < quiet_frames_before_close_) {
      // Lets Mix ask again after the next long quiet.
      close_asked_ = false;
      return;
    }
  }
  // Outside the lock: closing waits for the audio thread, which may itself be waiting for that
  // lock.
  CloseDevice();
}

bool SdlAudio::PlayCue(std::shared_ptr<const DeviceSamples> cue) {
  if (!Wake()) return false;
  Lock lock(*this);
  // Replaces a cue that still sounds; there is one cue at a time.
  cue_ = std::move(cue);
  cue_position_ = 0;
  return true;
}

void SdlAudio::StopCue() {
  if (device_ == 0) return;
  Lock lock(*this);
  cue_.reset();
}

// To change renderers, pass nullptr first. Once that call returns, no block is using the old one,
// because the lock waits for the callback to finish.
void SdlAudio::SetMusicRenderer(MusicRenderer* renderer) {
  if (renderer != nullptr && music_ != nullptr && music_ != renderer) {
    throw std::logic_error("Only one music device may play on the audio device");
  }
  Lock lock(*this);
  music_ = renderer;
}

void SDLCALL SdlAudio::FillBlock(void* self, Uint8* stream, int bytes) {
  static_cast<SdlAudio*>(self)->Mix(reinterpret_cast<std::int16_t*>(stream),
                                    bytes / kSoundFrameBytes);
}

void SdlAudio::Mix(std::int16_t* block, int frames) {
  const std::size_t block_samples = static_cast<std::size_t>(frames) * kSoundChannels;
  bool sounding = music_ != nullptr && music_->Render(block, frames);
  // SDL does not clear the block beforehand, so without this leftover data would be heard.
  if (!sounding) std::memset(block, 0, block_samples * sizeof(std::int16_t));
  if (cue_ != nullptr) {
    // Added on top of the music, clipped, as a second voice of the same output.
    const std::size_t count = std::min(block_samples, cue_->size() - cue_position_);
    sdl_->mix_audio_format(reinterpret_cast<Uint8*>(block),
                           reinterpret_cast<const Uint8*>(cue_->data() + cue_position_),
                           AUDIO_S16SYS, static_cast<Uint32>(count * sizeof(std::int16_t)),
                           SDL_MIX_MAXVOLUME);
    // Counted in samples, not frames. A cue of 3000 samples in blocks of 1024 frames gives 2048
    // samples to the first block and 952 to the second, and is then let go.
    cue_position_ += count;
    if (cue_position_ >= cue_->size()) cue_.reset();
    sounding = true;
  }
  if (sounding) {
    quiet_frames_ = 0;
    return;
  }
  quiet_frames_ += frames;
  // Asks once per quiet. A limit of 5000 milliseconds is 5 * kSoundRate frames, counted in whole
  // blocks.
  if (post_to_ui_ == nullptr || close_asked_ || quiet_frames_ < quiet_frames_before_close_) return;
  close_asked_ = true;
  // Only queued here: the device cannot be closed from its own thread.
  post_to_ui_([this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.expired()) CloseIfStillQuiet();
  });
}

// Without a device there is no callback to keep out, so nothing is locked. The device number is
// kept so that the unlock matches.
SdlAudio::Lock::Lock(SdlAudio& audio) : sdl_(audio.sdl_), device_(audio.device_) {
  if (device_ != 0) sdl_->lock_audio_device(device_);
}

SdlAudio::Lock::~Lock() {
  if (device_ != 0) sdl_->unlock_audio_device(device_);
}

// --- SdlWaveOutput ---

std::shared_ptr<const DeviceSamples> DecodeWave(const std::vector<std::uint8_t>& wave_file) {
  if (wave_file.empty()) return nullptr;
  const SdlAudioLibrary* sdl = nullptr;
  try {
    sdl = &LoadSdlAudio();
  } catch (const std::exception&) {
    return nullptr;  // without SDL there is no sound to play it on either
  }
  SDL_AudioSpec wave_format{};
  Uint8* decoded = nullptr;
  Uint32 decoded_bytes = 0;
  SDL_RWops* source = sdl->rw_from_const_mem(wave_file.data(), static_cast<int>(wave_file.size()));
  // The 1 makes SDL free `source`, also when loading fails.
  if (sdl->load_wav_rw(source, 1, &wave_format, &decoded, &decoded_bytes) == nullptr)
    return nullptr;
  SDL_AudioCVT conversion;
  const int built =
      sdl->build_audio_cvt(&conversion, wave_format.format, wave_format.channels, wave_format.freq,
                           AUDIO_S16SYS, kSoundChannels, kSoundRate);
  // Negative means the conversion is impossible, 0 that the format already fits, and positive that
  // samples must be converted.
  if (built < 0) {
    sdl->free_wav(decoded);
    return nullptr;
  }
  // The conversion works in place, so the buffer must hold the longest stage: 1000 bytes of 8-bit
  // mono at the device's rate become 4000.
  std::vector<Uint8> buffer(static_cast<std::size_t>(decoded_bytes) *
                            static_cast<std::size_t>(std::max(conversion.len_mult, 1)));
  std::memcpy(buffer.data(), decoded, decoded_bytes);
  sdl->free_wav(decoded);
  conversion.buf = buffer.data();
  conversion.len = static_cast<int>(decoded_bytes);
  // Set by hand for the case without a conversion, where SDL leaves it alone.
  conversion.len_cvt = conversion.len;
  if (built > 0 && sdl->convert_audio(&conversion) != 0) return nullptr;
  // Whole frames only.
  const std::size_t samples =
      static_cast<std::size_t>(conversion.len_cvt) / kSoundFrameBytes * kSoundChannels;
  // With 4003 converted bytes there are 1000 frames, so 2000 samples; the last 3 bytes are
  // dropped.
  auto cue = std::make_shared<DeviceSamples>(samples);
  std::memcpy(cue->data(), buffer.data(), samples * sizeof(std::int16_t));
  return cue;
}

void SdlWaveOutput::Play(std::shared_ptr<const std::vector<std::uint8_t>> wave_file) {
  if (!audio_.is_open() && (fallback_ == nullptr || !fallback_->is_open())) return;
  // The last decoded cue is recognised by its pointer. Holding that pointer keeps the address from
  // being reused for another file; after a failed decoding it is empty, so the file is tried
  // again.
  if (wave_file != converted_source_) {
    converted_ = wave_file != nullptr ? DecodeWave(*wave_file) : nullptr;
    converted_source_ = converted_ != nullptr ? std::move(wave_file) : nullptr;
  }
  // An undecodable cue still cuts off the one before it, and nothing sounds.
  if (converted_ == nullptr) {
    Stop();
    return;
  }
  if (audio_.PlayCue(converted_)) {
    // An earlier cue may still sound on the second device.
    if (fallback_ != nullptr) fallback_->StopCue();
    return;
  }
  if (fallback_ != nullptr) fallback_->PlayCue(converted_);
}

void SdlWaveOutput::Stop() {
  audio_.StopCue();
  if (fallback_ != nullptr) fallback_->StopCue();
}

}  // namespace vonkel::platform
