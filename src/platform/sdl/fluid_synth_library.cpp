#include "platform/sdl/fluid_synth_library.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "platform/sdl/shared_library.h"

namespace vonkel::platform {
namespace {

constexpr const char* kLibraryName = "libfluidsynth.so.3";

// The OpenMP runtime the library brings reads its settings once, when it is loaded: its worker
// threads then sleep when idle instead of spinning. The environment is put back afterwards, so
// the programs the menu starts see it unchanged.
void* OpenWithQuietOpenMp() {
  const bool was_set = std::getenv("OMP_WAIT_POLICY") != nullptr;
  if (!was_set) setenv("OMP_WAIT_POLICY", "passive", 0);
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!was_set) unsetenv("OMP_WAIT_POLICY");
  return library;
}

FluidSynthLibrary Load() {
  void* library = OpenWithQuietOpenMp();
  if (library == nullptr) {
    throw std::runtime_error(
        LoadFailure(std::string("Cannot load the MIDI synthesiser ") + kLibraryName));
  }
  // Kept loaded for the rest of the run: the synthesiser lives as long as the music.
  FluidSynthLibrary functions;
  ResolveSymbol(library, kLibraryName, "new_fluid_settings", functions.new_settings);
  ResolveSymbol(library, kLibraryName, "delete_fluid_settings", functions.delete_settings);
  ResolveSymbol(library, kLibraryName, "fluid_settings_setnum", functions.settings_setnum);
  ResolveSymbol(library, kLibraryName, "fluid_settings_setint", functions.settings_setint);
  ResolveSymbol(library, kLibraryName, "new_fluid_synth", functions.new_synth);
  ResolveSymbol(library, kLibraryName, "delete_fluid_synth", functions.delete_synth);
  ResolveSymbol(library, kLibraryName, "fluid_synth_sfload", functions.load_sound_font);
  ResolveSymbol(library, kLibraryName, "fluid_synth_write_s16", functions.write_s16);
  ResolveSymbol(library, kLibraryName, "fluid_synth_system_reset", functions.system_reset);
  ResolveSymbol(library, kLibraryName, "fluid_synth_all_sounds_off", functions.all_sounds_off);
  ResolveSymbol(library, kLibraryName, "fluid_synth_get_active_voice_count",
                functions.active_voice_count);
  ResolveSymbol(library, kLibraryName, "new_fluid_player", functions.new_player);
  ResolveSymbol(library, kLibraryName, "delete_fluid_player", functions.delete_player);
  ResolveSymbol(library, kLibraryName, "fluid_player_add_mem", functions.player_add_mem);
  ResolveSymbol(library, kLibraryName, "fluid_player_play", functions.player_play);
  ResolveSymbol(library, kLibraryName, "fluid_player_stop", functions.player_stop);
  ResolveSymbol(library, kLibraryName, "fluid_player_get_status", functions.player_status);
  return functions;
}

}  // namespace

const FluidSynthLibrary& LoadFluidSynth() {
  static std::mutex mutex;
  static std::optional<FluidSynthLibrary> loaded;
  std::lock_guard lock(mutex);
  if (!loaded) loaded = Load();
  return *loaded;
}

}  // namespace vonkel::platform
