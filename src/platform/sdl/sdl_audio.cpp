#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fstream>
#include <stdexcept>
#include <utility>

#include "platform/midi_file.h"
#include "platform/package_file.h"

namespace vonkel::platform {
namespace {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
constexpr int kBufferFrames = 1024;  // about 23 ms: cues start promptly
constexpr int kCueChannel = 0;

// The device whose hook SDL_mixer calls; at most one exists.
std::atomic<SdlMusicDevice*> g_music_device{nullptr};

// The smallest complete MIDI file: a header naming one track (96 ticks a beat), and that track
// holding only its end.
constexpr char kSilentMidi[] =
    "MThd\0\0\0\x06\0\0\0\x01\0\x60"
    "MTrk\0\0\0\x04\0\xFF\x2F\0";
constexpr int kSilentMidiSize = sizeof kSilentMidi - 1;  // without the string's own end

std::string MixerError(const std::string& fallback) {
  const char* text = Mix_GetError();
  return text != nullptr && *text != '\0' ? std::string(text) : fallback;
}

}  // namespace

// --- SdlAudio ---

SdlAudio::SdlAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    open_error_ = SDL_GetError();
    return;
  }
  Mix_Init(MIX_INIT_MID);
  if (Mix_OpenAudio(kSampleRate, AUDIO_S16SYS, kChannels, kBufferFrames) != 0) {
    open_error_ = MixerError("No audio device could be opened");
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  open_ = true;
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// --- SdlWaveOutput ---

SdlWaveOutput::SdlWaveOutput(SdlAudio& audio) : audio_(audio) {}

SdlWaveOutput::~SdlWaveOutput() {
  FreeChunk();
}

void SdlWaveOutput::Play(std::shared_ptr<const std::vector<std::uint8_t>> wave_file) {
  if (!audio_.is_open()) return;
  if (wave_file != chunk_source_) {
    // Halts the channel if the old chunk still sounds there, so it is never freed mid-play.
    FreeChunk();
    if (wave_file == nullptr || wave_file->empty()) return;
    SDL_RWops* source = SDL_RWFromConstMem(wave_file->data(), static_cast<int>(wave_file->size()));
    chunk_ = Mix_LoadWAV_RW(source, 1);  // converted to the device format: a copy of its own
    if (chunk_ == nullptr) return;       // undecodable: nothing sounds
    chunk_source_ = std::move(wave_file);
  }
  Mix_PlayChannel(kCueChannel, chunk_, 0);
}

void SdlWaveOutput::Stop() {
  if (audio_.is_open()) Mix_HaltChannel(kCueChannel);
}

void SdlWaveOutput::FreeChunk() {
  if (chunk_ != nullptr) {
    Mix_HaltChannel(kCueChannel);
    Mix_FreeChunk(chunk_);
    chunk_ = nullptr;
  }
  chunk_source_.reset();
}

// --- SdlMusicDevice ---

SdlMusicDevice::SdlMusicDevice(SdlAudio& audio, PostToUi post_to_ui, std::string sound_font)
    : audio_(audio), post_to_ui_(std::move(post_to_ui)), sound_font_(std::move(sound_font)) {
  SdlMusicDevice* none = nullptr;
  if (!g_music_device.compare_exchange_strong(none, this)) {
    throw std::logic_error("Only one SdlMusicDevice may exist at a time");
  }
  Mix_SetSoundFonts(sound_font_.c_str());
  Mix_HookMusicFinished(&SdlMusicDevice::OnMusicFinished);
}

SdlMusicDevice::~SdlMusicDevice() {
  // Unhooking takes the audio lock, so no hook call is under way once it returns.
  Mix_HookMusicFinished(nullptr);
  g_music_device.store(nullptr);
  active_playback_.store(0);
  if (music_ != nullptr) {
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
  }
  if (sound_font_keeper_ != nullptr) Mix_FreeMusic(sound_font_keeper_);
}

void SdlMusicDevice::OnMusicFinished() {
  // Audio thread at a natural end; the calling thread inside Mix_HaltMusic, where the caller
  // has already taken the playback and reports the end itself.
  SdlMusicDevice* device = g_music_device.load();
  if (device == nullptr) return;
  const std::uint64_t playback = device->active_playback_.exchange(0);
  if (playback != 0) device->PostNotice(playback, true);
}

void SdlMusicDevice::PostNotice(std::uint64_t playback, bool played_out) {
  post_to_ui_([this, alive = alive_token_, playback, played_out] {
    if (alive.expired()) return;
    if (played_out && playback == last_playback_) played_out_ = true;
    if (on_notify) on_notify();
  });
}

void SdlMusicDevice::Open(const std::string& path) {
  CloseFile();
  if (!audio_.is_open()) throw std::runtime_error(audio_.open_error());

  PackageFile file = ReadPackageFile(path, kSoundFileLimit);
  if (!file.read()) throw std::runtime_error("Cannot open " + path + ": " + file.reason);
  if (!IsCompleteMidiFile(file.bytes))
    throw std::runtime_error("Not a complete MIDI file: " + path);
  RequireSoundFont();
  KeepSoundFontLoaded();
  // Played from memory: the package's storage is not read again, however slow it is.
  music_file_ = std::move(file.bytes);
  music_ = Mix_LoadMUSType_RW(
      SDL_RWFromConstMem(music_file_.data(), static_cast<int>(music_file_.size())), MUS_MID, 1);
  if (music_ == nullptr) throw std::runtime_error(MixerError("Cannot open " + path));
}

void SdlMusicDevice::RequireSoundFont() const {
  // FluidSynth plays silence rather than fail when its SoundFont is missing.
  if (!std::ifstream(sound_font_, std::ios::binary)) {
    throw std::runtime_error("Cannot open the SoundFont " + sound_font_);
  }
}

void SdlMusicDevice::KeepSoundFontLoaded() {
  if (sound_font_keeper_ != nullptr) return;
  sound_font_keeper_ =
      Mix_LoadMUSType_RW(SDL_RWFromConstMem(kSilentMidi, kSilentMidiSize), MUS_MID, 1);
}

void SdlMusicDevice::Play() {
  if (music_ == nullptr || IsPlaying()) return;
  const std::uint64_t playback = next_playback_++;
  played_out_ = false;
  last_playback_ = playback;
  // Taken before the music runs, so an end that comes at once still finds it.
  active_playback_.store(playback);
  if (paused_) {
    paused_ = false;
    Mix_ResumeMusic();
    return;
  }
  if (Mix_PlayMusic(music_, 0) != 0) {
    active_playback_.store(0);
    throw std::runtime_error(MixerError("Cannot play music"));
  }
}

void SdlMusicDevice::Stop() {
  const std::uint64_t playback = active_playback_.exchange(0);
  if (playback == 0) return;  // not playing, or it just played out and reports that itself
  Mix_PauseMusic();
  // A track that ended between the two calls above cannot be paused: Play starts it anew.
  paused_ = Mix_PausedMusic() != 0;
  PostNotice(playback, false);
}

void SdlMusicDevice::Close() {
  CloseFile();
}

void SdlMusicDevice::CloseFile() {
  if (music_ == nullptr) return;
  const std::uint64_t playback = active_playback_.exchange(0);
  Mix_HaltMusic();
  Mix_FreeMusic(music_);
  music_ = nullptr;
  music_file_ = {};
  paused_ = false;
  played_out_ = false;
  last_playback_ = 0;
  if (playback != 0) PostNotice(playback, false);
}

void SdlMusicDevice::Rewind() {
  if (music_ == nullptr) return;
  const std::uint64_t playback = active_playback_.exchange(0);
  if (playback != 0) {
    // MIDI cannot seek here: restart the same playback from the top, with no notice.
    Mix_HaltMusic();
    active_playback_.store(playback);
    if (Mix_PlayMusic(music_, 0) != 0) {
      active_playback_.store(0);
      PostNotice(playback, false);
    }
    return;
  }
  if (paused_) Mix_HaltMusic();
  paused_ = false;
  played_out_ = false;
  last_playback_ = 0;
}

}  // namespace vonkel::platform
