#pragma once
// FluidSynth, loaded when the music first needs it rather than at start-up: the library and the
// sixty it pulls in would otherwise be loaded and relocated before the first picture, and held
// in memory by a menu that may never play a note.

#include <fluidsynth.h>

#include <string>

namespace vonkel::platform {

// The functions of the library the music uses, resolved once for the whole run.
struct FluidSynthLibrary {
  decltype(&::new_fluid_settings) new_settings = nullptr;
  decltype(&::delete_fluid_settings) delete_settings = nullptr;
  decltype(&::fluid_settings_setnum) settings_setnum = nullptr;
  decltype(&::fluid_settings_setint) settings_setint = nullptr;
  decltype(&::new_fluid_synth) new_synth = nullptr;
  decltype(&::delete_fluid_synth) delete_synth = nullptr;
  decltype(&::fluid_synth_sfload) load_sound_font = nullptr;
  decltype(&::fluid_synth_write_s16) write_s16 = nullptr;
  decltype(&::fluid_synth_system_reset) system_reset = nullptr;
  decltype(&::fluid_synth_all_sounds_off) all_sounds_off = nullptr;
  decltype(&::fluid_synth_get_active_voice_count) active_voice_count = nullptr;
  decltype(&::new_fluid_player) new_player = nullptr;
  decltype(&::delete_fluid_player) delete_player = nullptr;
  decltype(&::fluid_player_add_mem) player_add_mem = nullptr;
  decltype(&::fluid_player_play) player_play = nullptr;
  decltype(&::fluid_player_stop) player_stop = nullptr;
  decltype(&::fluid_player_get_status) player_status = nullptr;
};

// The library, loaded on the first call; later calls return the same. Throws
// std::runtime_error naming the library and the loader's reason when it cannot be loaded.
const FluidSynthLibrary& LoadFluidSynth();

}  // namespace vonkel::platform
