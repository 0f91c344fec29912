#include "platform/sdl/fluid_synth_library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace vonkel::platform {
namespace {

constexpr const char* kLibraryName = "libfluidsynth.so.3";

template <typename Function>
void Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr) {
    throw std::runtime_error(std::string(kLibraryName) + " lacks " + name);
  }
}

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
    const char* reason = dlerror();
    throw std::runtime_error(std::string("Cannot load the MIDI synthesiser ") + kLibraryName +
                             (reason != nullptr ? std::string(": ") + reason : std::string()));
  }
  // Kept loaded for the rest of the run: the synthesiser lives as long as the music.
  FluidSynthLibrary functions;
  Resolve(library, "new_fluid_settings", functions.new_settings);
  Resolve(library, "delete_fluid_settings", functions.delete_settings);
  Resolve(library, "fluid_settings_setnum", functions.settings_setnum);
  Resolve(library, "fluid_settings_setint", functions.settings_setint);
  Resolve(library, "new_fluid_synth", functions.new_synth);
  Resolve(library, "delete_fluid_synth", functions.delete_synth);
  Resolve(library, "fluid_synth_sfload", functions.load_sound_font);
  Resolve(library, "fluid_synth_write_s16", functions.write_s16);
  Resolve(library, "fluid_synth_system_reset", functions.system_reset);
  Resolve(library, "fluid_synth_all_sounds_off", functions.all_sounds_off);
  Resolve(library, "fluid_synth_get_active_voice_count", functions.active_voice_count);
  Resolve(library, "new_fluid_player", functions.new_player);
  Resolve(library, "delete_fluid_player", functions.delete_player);
  Resolve(library, "fluid_player_add_mem", functions.player_add_mem);
  Resolve(library, "fluid_player_play", functions.player_play);
  Resolve(library, "fluid_player_stop", functions.player_stop);
  Resolve(library, "fluid_player_get_status", functions.player_status);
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
