#pragma once
// What a music device checks before it takes a MIDI file: synthesisers accept a cut-off or
// garbled file without complaint and then play nothing, while a refused first track costs the
// package its music. So only what a synthesiser could not play is refused.

#include <cstdint>
#include <optional>
#include <span>

namespace vonkel::platform {

// The standard MIDI data a synthesiser is to be given for the file `bytes`: the header and the
// tracks it names. A RIFF-wrapped file ("RIFF" ... "RMID") yields the MIDI data of its "data"
// chunk; bytes after the last named track are left out. Nothing when that data is incomplete:
// no header, no track, or a named track cut off before its announced end.
std::optional<std::span<const std::uint8_t>> PlayableMidiData(std::span<const std::uint8_t> bytes);

// How long the MIDI data of a file PlayableMidiData accepts plays: from its start to the end
// of its longest track, following its tempo changes, in seconds. Nothing when a track's events
// cannot be read.
std::optional<double> MidiPlayingSeconds(std::span<const std::uint8_t> midi);

}  // namespace vonkel::platform
