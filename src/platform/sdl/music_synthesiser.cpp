#include "platform/sdl/music_synthesiser.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <stdexcept>

#include "platform/sdl/fluid_synth_library.h"

namespace vonkel::platform {

MusicSynthesiser::MusicSynthesiser(const std::string& sound_font, int sample_rate)
    : fluid_(LoadFluidSynth()) {
  settings_ = fluid_.new_settings();
  if (settings_ == nullptr) throw std::runtime_error("Cannot set up the MIDI synthesiser");
  fluid_.settings_setnum(settings_, "synth.sample-rate", sample_rate);
  // As loud as the music has always been played; FluidSynth's own default is far softer.
  fluid_.settings_setnum(settings_, "synth.gain", 1.2);
  // Only the instruments the tracks choose are read from the SoundFont, and without the
  // helper threads a whole-font load would start.
  fluid_.settings_setint(settings_, "synth.dynamic-sample-loading", 1);
  synth_ = fluid_.new_synth(settings_);
  if (synth_ == nullptr) {
    fluid_.delete_settings(settings_);
    throw std::runtime_error("Cannot set up the MIDI synthesiser");
  }
  if (fluid_.load_sound_font(synth_, sound_font.c_str(), 1) == FLUID_FAILED) {
    fluid_.delete_synth(synth_);
    fluid_.delete_settings(settings_);
    throw std::runtime_error("Cannot open the SoundFont " + sound_font);
  }
#ifdef __GLIBC__
  // Reading the SoundFont leaves megabytes of freed parsing buffers in the heap; they go back to
  // the system rather than stay with the menu for the whole run.
  malloc_trim(0);
#endif
}

MusicSynthesiser::~MusicSynthesiser() {
  fluid_.delete_synth(synth_);
  fluid_.delete_settings(settings_);
}

_fluid_player_t* MusicSynthesiser::StartTrack(const std::vector<std::uint8_t>& midi) {
  fluid_.system_reset(synth_);
  _fluid_player_t* player = fluid_.new_player(synth_);
  if (player == nullptr) return nullptr;
  if (fluid_.player_add_mem(player, midi.data(), midi.size()) != FLUID_OK ||
      fluid_.player_play(player) != FLUID_OK) {
    fluid_.delete_player(player);
    return nullptr;
  }
  return player;
}

}  // namespace vonkel::platform
