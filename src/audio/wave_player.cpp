#include "audio/wave_player.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "app/file_names.h"

namespace vonkel::audio {
namespace {

bool HasTag(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view tag) {
  return std::equal(tag.begin(), tag.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                    [](char expected, std::uint8_t actual) {
                      return static_cast<std::uint8_t>(expected) == actual;
                    });
}

// The whole file, or nothing when it cannot be opened or read (a folder cannot be read).
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

}  // namespace

bool IsRiffWave(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kRiffHeader = 12;  // "RIFF", size, "WAVE"
  constexpr std::size_t kChunkHeader = 8;  // id, size
  if (bytes.size() < kRiffHeader + kChunkHeader) return false;
  return HasTag(bytes, 0, "RIFF") && HasTag(bytes, 8, "WAVE") && HasTag(bytes, 12, "fmt ");
}

WavePlayer::WavePlayer(platform::WaveOutput& output) : output_(output) {}

WavePlayer::~WavePlayer() {
  if (sound_) output_.Stop();
}

void WavePlayer::LoadFromFile(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(app::ResolveCase(path), bytes)) {
    throw std::runtime_error("Cannot open file " + path);
  }
  if (sound_) {
    output_.Stop();
    sound_.reset();
  }
  if (IsRiffWave(bytes)) {
    sound_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  }
}

void WavePlayer::Play() {
  if (sound_) output_.Play(sound_);
}

}  // namespace vonkel::audio
