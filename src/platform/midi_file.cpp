#include "platform/midi_file.h"

#include <cstddef>

namespace vonkel::platform {
namespace {

std::uint32_t BigEndian(std::span<const std::uint8_t> bytes, std::size_t offset, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) value = (value << 8) | bytes[offset + static_cast<std::size_t>(i)];
  return value;
}

bool HasTag(std::span<const std::uint8_t> bytes, std::size_t offset, const char (&tag)[5]) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (bytes[offset + i] != static_cast<std::uint8_t>(tag[i])) return false;
  }
  return true;
}

}  // namespace

bool IsCompleteMidiFile(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kChunkHeader = 8;
  if (bytes.size() < kChunkHeader + 6 || !HasTag(bytes, 0, "MThd")) return false;
  const std::uint32_t header_length = BigEndian(bytes, 4, 4);
  const std::uint32_t declared_tracks = BigEndian(bytes, 10, 2);
  if (header_length < 6 || header_length > bytes.size() - kChunkHeader || declared_tracks == 0) {
    return false;
  }
  std::uint32_t tracks = 0;
  std::size_t offset = kChunkHeader + header_length;
  while (bytes.size() - offset >= kChunkHeader) {
    const std::uint32_t length = BigEndian(bytes, offset + 4, 4);
    if (length > bytes.size() - offset - kChunkHeader) return false;
    if (HasTag(bytes, offset, "MTrk")) ++tracks;
    offset += kChunkHeader + length;
  }
  return tracks >= declared_tracks;
}

}  // namespace vonkel::platform
