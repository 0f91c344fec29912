#pragma once
// What a music device checks before it takes a MIDI file: synthesisers accept a cut-off or
// garbled file without complaint and then play nothing.

#include <cstdint>
#include <span>

namespace vonkel::platform {

// True for a complete standard MIDI file: its header, every chunk it announces, and at least
// as many tracks as the header names.
bool IsCompleteMidiFile(std::span<const std::uint8_t> bytes);

}  // namespace vonkel::platform
