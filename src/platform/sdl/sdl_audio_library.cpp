#include "platform/sdl/sdl_audio_library.h"

#include <mutex>
#include <optional>

#include "platform/sdl/shared_library.h"

namespace vonkel::platform {
namespace {

constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

SdlAudioLibrary Load() {
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    throw std::runtime_error(LoadFailure(std::string("Cannot load ") + kLibraryName));
  }
  // Kept loaded for the rest of the run: the sound device may open again at any time.
  SdlAudioLibrary f;
  ResolveSymbol(library, kLibraryName, "SDL_SetHint", f.set_hint);
  ResolveSymbol(library, kLibraryName, "SDL_GetError", f.get_error);
  ResolveSymbol(library, kLibraryName, "SDL_InitSubSystem", f.init_subsystem);
  ResolveSymbol(library, kLibraryName, "SDL_QuitSubSystem", f.quit_subsystem);
  ResolveSymbol(library, kLibraryName, "SDL_OpenAudioDevice", f.open_audio_device);
  ResolveSymbol(library, kLibraryName, "SDL_PauseAudioDevice", f.pause_audio_device);
  ResolveSymbol(library, kLibraryName, "SDL_CloseAudioDevice", f.close_audio_device);
  ResolveSymbol(library, kLibraryName, "SDL_LockAudioDevice", f.lock_audio_device);
  ResolveSymbol(library, kLibraryName, "SDL_UnlockAudioDevice", f.unlock_audio_device);
  ResolveSymbol(library, kLibraryName, "SDL_MixAudioFormat", f.mix_audio_format);
  ResolveSymbol(library, kLibraryName, "SDL_RWFromConstMem", f.rw_from_const_mem);
  ResolveSymbol(library, kLibraryName, "SDL_LoadWAV_RW", f.load_wav_rw);
  ResolveSymbol(library, kLibraryName, "SDL_FreeWAV", f.free_wav);
  ResolveSymbol(library, kLibraryName, "SDL_BuildAudioCVT", f.build_audio_cvt);
  ResolveSymbol(library, kLibraryName, "SDL_ConvertAudio", f.convert_audio);
  // Signals are the program's own business: it closes its window on them. The sound
  // subsystem brings SDL's event handling, which would otherwise take SIGINT and SIGTERM.
  f.set_hint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return f;
}

}  // namespace

const SdlAudioLibrary& LoadSdlAudio() {
  static std::mutex mutex;
  static std::optional<SdlAudioLibrary> loaded;
  std::lock_guard lock(mutex);
  if (!loaded) loaded = Load();
  return *loaded;
}

}  // namespace vonkel::platform
