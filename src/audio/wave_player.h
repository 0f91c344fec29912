#pragma once
// A window's cue player: holds the complete bytes of one WAV file and plays them through the
// program's one shared wave output.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace vonkel::audio {

// True when the bytes start like a RIFF WAVE file: "RIFF", a 4-byte size, "WAVE", then the
// header of a "fmt " chunk (its id and 4-byte size). Anything shorter is not taken.
bool IsRiffWave(std::span<const std::uint8_t> bytes);

class WavePlayer {
 public:
  explicit WavePlayer(platform::WaveOutput& output);
  // A player that holds a sound silences the shared output as it goes.
  ~WavePlayer();
  WavePlayer(const WavePlayer&) = delete;
  WavePlayer& operator=(const WavePlayer&) = delete;

  // Reads the whole file at `path`, a path already found (FindPackageFile, ResolveCase) and
  // not matched case-blind again, and keeps it when it is a RIFF WAVE file.
  // Throws std::runtime_error "Cannot open file <path>" when the file cannot be read; the
  // sound held before is then kept. Otherwise a held sound is released first, silencing
  // whatever cue sounds; a file that is not RIFF WAVE leaves the player empty, unreported.
  void LoadFromFile(const std::string& path);

  // Starts the held sound and returns at once, cutting off any cue still sounding.
  // Nothing happens when the player is empty.
  void Play();

  bool holds_sound() const { return sound_ != nullptr; }

 private:
  platform::WaveOutput& output_;
  std::shared_ptr<const std::vector<std::uint8_t>> sound_;
};

}  // namespace vonkel::audio
