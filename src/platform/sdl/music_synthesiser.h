#pragma once
// The synthesiser the music is played with, set up in one place: the music played as it sounds
// and the tracks rendered ahead to files must sound the same.

#include <cstdint>
#include <string>
#include <vector>

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_player_t;

namespace vonkel::platform {

struct FluidSynthLibrary;

class MusicSynthesiser {
 public:
  // Loads FluidSynth if need be and reads the SoundFont's instrument list; throws
  // std::runtime_error saying what failed.
  MusicSynthesiser(const std::string& sound_font, int sample_rate);
  ~MusicSynthesiser();
  MusicSynthesiser(const MusicSynthesiser&) = delete;
  MusicSynthesiser& operator=(const MusicSynthesiser&) = delete;

  const FluidSynthLibrary& fluid() const { return fluid_; }
  _fluid_synth_t* synth() const { return synth_; }

  // Every channel as on a new synthesiser, then a sequencer that plays `midi` (which must
  // outlive it) from its first note; nullptr when the sequencer refuses the data.
  _fluid_player_t* StartTrack(const std::vector<std::uint8_t>& midi);

 private:
  const FluidSynthLibrary& fluid_;
  _fluid_hashtable_t* settings_ = nullptr;
  _fluid_synth_t* synth_ = nullptr;
};

}  // namespace vonkel::platform
