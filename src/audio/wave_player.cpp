/*
 * Checks a WAV file's opening bytes, then holds the file in a shared buffer that Play hands to the
 * output as often as asked.
 */
#include "audio/wave_player.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "platform/package_file.h"

namespace vonkel::audio {
namespace {

bool HasTag(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view tag) {
  return std::equal(tag.begin(), tag.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                    [](char expected, std::uint8_t actual) {
                      return static_cast<std::uint8_t>(expected) == actual;
                    });
}

}  // namespace

bool IsRiffWave(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kRiffHeader = 12;  // "RIFF", size, "WAVE"
  constexpr std::size_t kChunkHeader = 8;  // id, size
  // The 20 bytes asked for also keep the tag reads, which end at byte 16, inside the span.
  if (bytes.size() < kRiffHeader + kChunkHeader) return false;
  return HasTag(bytes, 0, "RIFF") && HasTag(bytes, 8, "WAVE") && HasTag(bytes, 12, "fmt ");
}

WavePlayer::WavePlayer(platform::WaveOutput& output) : output_(output) {}

WavePlayer::~WavePlayer() {
  // An empty player leaves the output alone, since another player's cue may be sounding on it.
  if (sound_) output_.Stop();
}

void WavePlayer::LoadFromFile(const std::string& path) {
  platform::PackageFile file = platform::ReadPackageFile(path, platform::kSoundFileLimit);
  // A folder, pipe or oversized file by that name is taken as a damaged sound, not waited on.
  if (!file.read() && !file.damaged()) throw std::runtime_error("Cannot open file " + path);
  if (sound_) {
    output_.Stop();
    sound_.reset();
  }
  // A damaged file gets this far with read() false, so the player ends up empty just as for a
  // wrong header.
  if (file.read() && IsRiffWave(file.bytes)) {
    sound_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(file.bytes));
  }
}

void WavePlayer::Play() {
  if (sound_) output_.Play(sound_);
}

}  // namespace vonkel::audio
