#pragma once
// SDL, loaded for the sound once the first picture is on the screen: the library and the fifty
// it pulls in would otherwise be loaded and relocated before it. The windows do not use SDL.

#include <SDL.h>

namespace vonkel::platform {

// The functions of SDL the sound uses, resolved once for the whole run.
struct SdlAudioLibrary {
  decltype(&::SDL_SetHint) set_hint = nullptr;
  decltype(&::SDL_GetError) get_error = nullptr;
  decltype(&::SDL_InitSubSystem) init_subsystem = nullptr;
  decltype(&::SDL_QuitSubSystem) quit_subsystem = nullptr;
  decltype(&::SDL_OpenAudioDevice) open_audio_device = nullptr;
  decltype(&::SDL_PauseAudioDevice) pause_audio_device = nullptr;
  decltype(&::SDL_CloseAudioDevice) close_audio_device = nullptr;
  decltype(&::SDL_LockAudioDevice) lock_audio_device = nullptr;
  decltype(&::SDL_UnlockAudioDevice) unlock_audio_device = nullptr;
  decltype(&::SDL_MixAudioFormat) mix_audio_format = nullptr;
  decltype(&::SDL_RWFromConstMem) rw_from_const_mem = nullptr;
  decltype(&::SDL_LoadWAV_RW) load_wav_rw = nullptr;
  decltype(&::SDL_FreeWAV) free_wav = nullptr;
  decltype(&::SDL_BuildAudioCVT) build_audio_cvt = nullptr;
  decltype(&::SDL_ConvertAudio) convert_audio = nullptr;
};

// The library, loaded on the first call; later calls return the same. Throws
// std::runtime_error naming the library and the loader's reason when it cannot be loaded.
const SdlAudioLibrary& LoadSdlAudio();

}  // namespace vonkel::platform
