/*
 * Builds small MIDI files byte by byte and checks two functions on them: PlayableMidiData, which
 * must yield just the MIDI data to play or refuse the file, and MidiPlayingSeconds, which must
 * work out how long it plays. The helpers nest: chunks are joined into a file, and Rmid wraps a
 * whole file in a RIFF container. Both tables are built from the same constants, so a change to
 * kTrack or Header moves the expected bytes and the expected seconds alike.
 */
#include "platform/midi_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vonkel::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// MIDI chunks store their length with the highest byte first, RIFF chunks with the lowest first:
// 100000 is 00 01 86 A0 here and A0 86 01 00 from LittleEndian32.
Bytes BigEndian32(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

Bytes LittleEndian32(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// The length counts the body alone, without the eight bytes of tag and length.
Bytes Chunk(const std::string& tag, const Bytes& body) {
  return Join({Text(tag), BigEndian32(static_cast<std::uint32_t>(body.size())), body});
}

// RIFF chunks start at even offsets, so an odd body gets a zero byte after it that the length does
// not count.
Bytes RiffChunk(const std::string& tag, const Bytes& body) {
  Bytes chunk = Join({Text(tag), LittleEndian32(static_cast<std::uint32_t>(body.size())), body});
  if (body.size() % 2 == 1) chunk.push_back(0);
  return chunk;
}

// Format 1 with 96 ticks a beat. The track count is written into one byte, so it must stay below
// 256.
Bytes Header(int tracks) {
  return Chunk("MThd", {0, 1, 0, static_cast<std::uint8_t>(tracks), 0, 96});
}

// A track with one note and its end.
const Bytes kTrack = Chunk("MTrk", {0, 0x90, 60, 100, 96, 0x80, 60, 0, 0, 0xFF, 0x2F, 0});
const Bytes kTwoTracks = Join({Header(2), kTrack, kTrack});

// The LIST chunk in front makes the reader step over a chunk to find the data. riff_size_adjust
// falsifies only the outer size, as if more bytes followed than do.
Bytes Rmid(const Bytes& midi, std::uint32_t riff_size_adjust = 0) {
  const Bytes body = Join(
      {Text("RMID"), RiffChunk("LIST", Text("INFOISFT\x03\0\0\0ab\0")), RiffChunk("data", midi)});
  return Join({Text("RIFF"),
               LittleEndian32(static_cast<std::uint32_t>(body.size()) + riff_size_adjust), body});
}

// Meant for shortening: a size beyond the end would append zeros instead.
Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

struct Case {
  const char* name;
  Bytes file;
  Bytes played;  // empty: refused
};

class PlayableMidi : public ::testing::TestWithParam<Case> {};

TEST_P(PlayableMidi, YieldsTheMidiDataASynthesiserPlays) {
  const auto data = PlayableMidiData(GetParam().file);
  if (GetParam().played.empty()) {
    EXPECT_FALSE(data.has_value());
  } else {
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(Bytes(data->begin(), data->end()), GetParam().played);
  }
}

// A 14-byte header and a 13-byte track chunk make 27 bytes, so in the RIFF wrapping a pad byte
// follows that must not come back as MIDI data.
const Bytes kOddMidi = Join({Header(1), Chunk("MTrk", {0, 0xFF, 0x2F, 0, 0})});  // odd size

// The data ends after as many tracks as the header names: what follows is dropped, but a foreign
// chunk between tracks stays and does not count as a track. A wrong outer RIFF size is tolerated,
// while missing track bytes are not: the cut-off RIFF file lacks the last 6 bytes of its second
// track. The WAVE file holds good MIDI data and is refused for its form type alone.
INSTANTIATE_TEST_SUITE_P(
    Files, PlayableMidi,
    ::testing::Values(
        Case{"plain", kTwoTracks, kTwoTracks},
        Case{"trailing_zeros", Join({kTwoTracks, Bytes(3, 0)}), kTwoTracks},
        Case{"trailing_garbage", Join({kTwoTracks, Bytes(300, 0xA5)}), kTwoTracks},
        Case{"trailing_chunk_longer_than_the_file",
             Join({kTwoTracks, Text("MTrk"), BigEndian32(100000), Bytes(10, 0)}), kTwoTracks},
        Case{"other_chunk_between_tracks",
             Join({Header(2), kTrack, Chunk("XFIH", Bytes(5, 1)), kTrack}),
             Join({Header(2), kTrack, Chunk("XFIH", Bytes(5, 1)), kTrack})},
        Case{"riff_wrapped", Rmid(kTwoTracks), kTwoTracks},
        Case{"riff_wrapped_odd_size", Rmid(kOddMidi), kOddMidi},
        Case{"riff_wrapped_wrong_riff_size", Rmid(kTwoTracks, 1000), kTwoTracks},
        Case{"riff_wrapped_trailing_bytes", Join({Rmid(kTwoTracks), Bytes(40, 0x11)}), kTwoTracks},
        Case{"riff_wrapped_midi_with_trailing_bytes", Rmid(Join({kTwoTracks, Bytes(9, 7)})),
             kTwoTracks},
        Case{"riff_without_data", Join({Text("RIFF"), LittleEndian32(4), Text("RMID")}), {}},
        Case{"riff_wave",
             Join({Text("RIFF"), LittleEndian32(4 + 8 + kTwoTracks.size()), Text("WAVE"),
                   RiffChunk("data", kTwoTracks)}),
             {}},
        Case{"riff_wrapped_cut_off", Cut(Rmid(kTwoTracks), Rmid(kTwoTracks).size() - 6), {}},
        Case{"empty", {}, {}}, Case{"garbage", Bytes(200, 0x5A), {}},
        Case{"header_only", Header(1), {}}, Case{"no_tracks_named", Join({Header(0), kTrack}), {}},
        Case{"fewer_tracks_than_named", Join({Header(3), kTrack, kTrack}), {}},
        Case{"last_track_cut_off", Cut(kTwoTracks, kTwoTracks.size() - 1), {}},
        Case{"short_header", Join({Chunk("MThd", {0, 1, 0, 1}), kTrack}), {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A division with its top bit set counts time in frames, not beats: 0xE728 is -25 as a signed
// byte, for 25 frames a second, and 0x28 = 40 ticks a frame, so 1000 ticks a second.
Bytes HeaderWithDivision(int tracks, std::uint16_t division) {
  return Chunk(
      "MThd", {0, 1, 0, static_cast<std::uint8_t>(tracks), static_cast<std::uint8_t>(division >> 8),
               static_cast<std::uint8_t>(division & 0xFF)});
}

const Bytes kEnd = {0, 0xFF, 0x2F, 0};

// The delta is a single byte and must stay below 0x80, or it would be read as the start of a
// longer number. The tempo takes three bytes: 250000 is 03 D0 90.
Bytes Tempo(std::uint8_t delta, std::uint32_t microseconds_a_beat) {
  return {delta,
          0xFF,
          0x51,
          3,
          static_cast<std::uint8_t>(microseconds_a_beat >> 16),
          static_cast<std::uint8_t>(microseconds_a_beat >> 8),
          static_cast<std::uint8_t>(microseconds_a_beat)};
}

struct DurationCase {
  const char* name;
  Bytes midi;
  double seconds;  // negative: unreadable
};

class MidiDuration : public ::testing::TestWithParam<DurationCase> {};

TEST_P(MidiDuration, FollowsTicksAndTempo) {
  const auto seconds = MidiPlayingSeconds(GetParam().midi);
  if (GetParam().seconds < 0) {
    EXPECT_FALSE(seconds.has_value());
  } else {
    ASSERT_TRUE(seconds.has_value());
    EXPECT_NEAR(*seconds, GetParam().seconds, 1e-9);
  }
}

// A delta byte of 0x80 or more carries on into the next with 7 bits each: 0x81 0x40 is 128 + 64 =
// 192 ticks, so end_after_a_rest has 96 + 192 = 288 ticks, 3 beats or 1.5 s. Tracks run side by
// side, so the longest counts and not the sum, and a tempo in one track governs the others. In
// tempo_change_midway the first beat takes 0.5 s and the second 0.25 s.
INSTANTIATE_TEST_SUITE_P(
    Files, MidiDuration,
    ::testing::Values(
        // 96 ticks a beat at the default 120 beats a minute.
        DurationCase{"one_beat", kTwoTracks, 0.5},
        DurationCase{"riff_wrapped", Rmid(kTwoTracks), 0.5},
        DurationCase{"end_after_a_rest",
                     Join({Header(1), Chunk("MTrk", {0, 0x90, 60, 100, 96, 0x80, 60, 0, 0x81, 0x40,
                                                     0xFF, 0x2F, 0})}),
                     1.5},
        DurationCase{
            "longest_track_counts",
            Join({Header(2), kTrack,
                  Chunk("MTrk", {0, 0x91, 64, 90, 0x83, 0x00, 0x81, 64, 0, 0, 0xFF, 0x2F, 0})}),
            2.0},
        DurationCase{
            "tempo_in_another_track",
            Join({Header(2), Chunk("MTrk", Join({Tempo(0, 1000000), kEnd})),
                  Chunk("MTrk", {0, 0x90, 60, 100, 0x81, 0x40, 0x80, 60, 0, 0, 0xFF, 0x2F, 0})}),
            2.0},
        DurationCase{
            "tempo_change_midway",
            Join({Header(1),
                  Chunk("MTrk",
                        Join({{0, 0x90, 60, 100}, Tempo(96, 250000), {96, 0x80, 60, 0}, kEnd}))}),
            0.75},
        DurationCase{
            "running_status_sysex_and_text",
            Join({Header(1),
                  Chunk("MTrk", {0,    0x90, 60, 100, 48,  62, 100,  0, 0xF0, 2,    1,    0xF7, 0,
                                 0xFF, 0x01, 2,  'h', 'i', 48, 0xC0, 5, 0,    0xFF, 0x2F, 0})}),
            0.5},
        DurationCase{
            "smpte_25_frames_of_40_ticks",
            Join({HeaderWithDivision(1, 0xE728),
                  Chunk("MTrk", {0, 0x90, 60, 100, 0x83, 0x74, 0x80, 60, 0, 0, 0xFF, 0x2F, 0})}),
            0.5},
        DurationCase{"data_without_status",
                     Join({Header(1), Chunk("MTrk", {0, 60, 100, 0, 0xFF, 0x2F, 0})}), -1},
        DurationCase{"event_cut_off", Join({Header(1), Chunk("MTrk", {0, 0x90, 60})}), -1},
        DurationCase{"refused_file", Bytes(100, 0x5A), -1}),
    [](const ::testing::TestParamInfo<DurationCase>& info) {
      // The name becomes part of the test's name, so it must be unique in the table and hold only
      // letters, digits and underscores.
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace vonkel::platform
