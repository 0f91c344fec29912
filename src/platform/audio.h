#pragma once
// Sound output: the one shared output for WAV cues and the MIDI music device.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vonkel::platform {

// Hands work to the user-interface thread; callable from any thread.
using PostToUi = std::function<void(std::function<void()>)>;

// One output shared by every wave player of the program: at most one cue sounds at a time.
class WaveOutput {
 public:
  virtual ~WaveOutput() = default;
  // Starts playing a complete RIFF WAVE file held in memory and returns at once; a cue that
  // still sounds is cut off. Without an output device nothing is heard and nothing is raised.
  virtual void Play(std::shared_ptr<const std::vector<std::uint8_t>> wave_file) = 0;
  // Stops whatever cue sounds.
  virtual void Stop() = 0;
};

// Raised by MusicDevice::Open when the sound output itself is missing (no sound card, no
// working driver): no file could play, and the music files are not to blame.
class NoSoundDevice : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised by MusicDevice::Open when the file itself was read and is not a MIDI file: the one
// failure that the music files are to blame for.
class DamagedMusicFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Why a playback of the music ended.
enum class TrackEnd {
  kPlayedOut,  // the open track played to its end
  kStopped,    // stopped, closed or replaced by another open, or a notice of an earlier track
  kFailed,     // the device could not go on playing it
};

// A MIDI sequencer that plays one file at a time.
class MusicDevice {
 public:
  virtual ~MusicDevice() = default;
  // Opens a file (closing any open one first). Throws DamagedMusicFile when the file is not
  // MIDI, NoSoundDevice when there is no sound output to play on, and std::runtime_error
  // carrying the driver's text for anything else (no synthesiser or SoundFont, a file too
  // large or not answering).
  virtual void Open(const std::string& path) = 0;
  // Starts playback from the current position and returns at once.
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual void Close() = 0;
  virtual void Rewind() = 0;
  virtual bool IsPlaying() const = 0;
  // How loud the music plays, from 0 (silent) to 100 (as the tracks are written); it holds for
  // the track that plays and every track opened later.
  virtual void SetVolume(int percent) = 0;
  // Called on the user-interface thread once for every end of a playback, saying why it
  // ended: kPlayedOut only when the track open then is the one that played out.
  std::function<void(TrackEnd end)> on_track_end;
};

}  // namespace vonkel::platform
