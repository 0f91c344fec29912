#include "platform/midi_file.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace vonkel::platform {
namespace {

using Bytes = std::span<const std::uint8_t>;
constexpr std::size_t kChunkHeader = 8;

std::uint32_t BigEndian(Bytes bytes, std::size_t offset, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) value = (value << 8) | bytes[offset + static_cast<std::size_t>(i)];
  return value;
}

std::uint32_t LittleEndian32(Bytes bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = (value << 8) | bytes[offset + i];
  return value;
}

bool HasTag(Bytes bytes, std::size_t offset, const char (&tag)[5]) {
  if (bytes.size() < offset + 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    if (bytes[offset + i] != static_cast<std::uint8_t>(tag[i])) return false;
  }
  return true;
}

// The contents of the "data" chunk of a RIFF MIDI file. The RIFF size is not trusted (writers
// get it wrong); the file's own end bounds every chunk, and a data chunk cut short is handed on
// for the MIDI check to judge.
std::optional<Bytes> RiffMidiData(Bytes bytes) {
  constexpr std::size_t kRiffHeader = 12;
  std::size_t offset = kRiffHeader;
  while (bytes.size() - offset >= kChunkHeader) {
    const std::uint32_t length = LittleEndian32(bytes, offset + 4);
    const std::size_t start = offset + kChunkHeader;
    const std::size_t available = bytes.size() - start;
    if (HasTag(bytes, offset, "data"))
      return bytes.subspan(start, std::min<std::size_t>(length, available));
    if (length >= available) break;
    offset = start + length + (length & 1);  // chunks are padded to an even size
  }
  return std::nullopt;
}

std::optional<Bytes> StandardMidiData(Bytes bytes) {
  if (bytes.size() < kChunkHeader + 6 || !HasTag(bytes, 0, "MThd")) return std::nullopt;
  const std::uint32_t header_length = BigEndian(bytes, 4, 4);
  const std::uint32_t declared_tracks = BigEndian(bytes, 10, 2);
  if (header_length < 6 || header_length > bytes.size() - kChunkHeader || declared_tracks == 0) {
    return std::nullopt;
  }
  // Players read the tracks the header names, skipping chunks of other kinds on the way, and
  // stop there: whatever follows is never read.
  std::uint32_t tracks = 0;
  std::size_t offset = kChunkHeader + header_length;
  while (tracks < declared_tracks) {
    if (bytes.size() - offset < kChunkHeader) return std::nullopt;
    const std::uint32_t length = BigEndian(bytes, offset + 4, 4);
    if (length > bytes.size() - offset - kChunkHeader) return std::nullopt;
    if (HasTag(bytes, offset, "MTrk")) ++tracks;
    offset += kChunkHeader + length;
  }
  return bytes.first(offset);
}

// Reads one track's events, for the tempo changes and the tick at which the track ends.
class TrackReader {
 public:
  explicit TrackReader(Bytes track) : track_(track) {}

  // The track's end tick, or nothing when its events cannot be read. A track without its end
  // event ends with its last event.
  std::optional<std::uint64_t> Read(std::vector<std::pair<std::uint64_t, std::uint32_t>>& tempos) {
    std::uint8_t running_status = 0;
    while (offset_ < track_.size()) {
      const auto delta = VariableLength();
      if (!delta) return std::nullopt;
      tick_ += *delta;
      if (offset_ >= track_.size()) return std::nullopt;
      std::uint8_t status = track_[offset_];
      if (status >= 0x80) {
        ++offset_;
      } else if (running_status == 0) {
        return std::nullopt;
      } else {
        status = running_status;
      }
      if (status == 0xFF) {
        if (offset_ >= track_.size()) return std::nullopt;
        const std::uint8_t type = track_[offset_++];
        const auto length = VariableLength();
        if (!length || *length > track_.size() - offset_) return std::nullopt;
        if (type == 0x2F) return tick_;
        if (type == 0x51 && *length == 3) tempos.emplace_back(tick_, BigEndian(track_, offset_, 3));
        offset_ += *length;
      } else if (status == 0xF0 || status == 0xF7) {
        const auto length = VariableLength();
        if (!length || *length > track_.size() - offset_) return std::nullopt;
        offset_ += *length;
      } else if (status >= 0xF0) {
        return std::nullopt;  // real-time and common messages have no place in a file
      } else {
        running_status = status;
        const std::size_t data_bytes = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
        if (data_bytes > track_.size() - offset_) return std::nullopt;
        offset_ += data_bytes;
      }
    }
    return tick_;
  }

 private:
  std::optional<std::uint64_t> VariableLength() {
    std::uint64_t value = 0;
    for (int i = 0; i < 4 && offset_ < track_.size(); ++i) {
      const std::uint8_t byte = track_[offset_++];
      value = (value << 7) | (byte & 0x7F);
      if ((byte & 0x80) == 0) return value;
    }
    return std::nullopt;
  }

  Bytes track_;
  std::size_t offset_ = 0;
  std::uint64_t tick_ = 0;
};

}  // namespace

std::optional<double> MidiPlayingSeconds(Bytes midi) {
  const std::optional<Bytes> data = PlayableMidiData(midi);
  if (!data) return std::nullopt;
  const std::uint32_t division = BigEndian(*data, 12, 2);
  std::vector<std::pair<std::uint64_t, std::uint32_t>> tempos;  // tick, microseconds a beat
  std::uint64_t end_tick = 0;
  std::size_t offset = kChunkHeader + BigEndian(*data, 4, 4);
  while (offset < data->size()) {
    const std::uint32_t length = BigEndian(*data, offset + 4, 4);
    if (HasTag(*data, offset, "MTrk")) {
      const auto track_end = TrackReader(data->subspan(offset + kChunkHeader, length)).Read(tempos);
      if (!track_end) return std::nullopt;
      end_tick = std::max(end_tick, *track_end);
    }
    offset += kChunkHeader + length;
  }

  if ((division & 0x8000) != 0) {
    // SMPTE time: frames a second (29 stands for 29.97) times ticks a frame; tempo plays no part.
    const int frames = -static_cast<std::int8_t>(division >> 8);
    const double frame_rate = frames == 29 ? 29.97 : frames;
    const int ticks_per_frame = static_cast<int>(division & 0xFF);
    if (frame_rate <= 0 || ticks_per_frame == 0) return std::nullopt;
    return static_cast<double>(end_tick) / (frame_rate * ticks_per_frame);
  }
  if (division == 0) return std::nullopt;
  // A tempo change in any track applies to all of them, from its tick on.
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  double seconds = 0;
  std::uint64_t tick = 0;
  std::uint32_t tempo = 500000;  // 120 beats a minute until the file says otherwise
  for (const auto& [change_tick, change_tempo] : tempos) {
    if (change_tick >= end_tick) break;
    seconds += static_cast<double>(change_tick - tick) * tempo / (1e6 * division);
    tick = change_tick;
    tempo = change_tempo;
  }
  return seconds + static_cast<double>(end_tick - tick) * tempo / (1e6 * division);
}

std::optional<Bytes> PlayableMidiData(Bytes bytes) {
  if (HasTag(bytes, 0, "RIFF") && HasTag(bytes, 8, "RMID")) {
    const std::optional<Bytes> inner = RiffMidiData(bytes);
    if (!inner) return std::nullopt;
    return StandardMidiData(*inner);
  }
  return StandardMidiData(bytes);
}

}  // namespace vonkel::platform
