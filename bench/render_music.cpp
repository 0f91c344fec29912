// Renders a MIDI track through the program's music device into SDL's disk driver's file, as
// fast as the machine allows, so that a change of synthesis can be compared with what was
// heard before (compare_sound).
//
// Usage: render_music OUTPUT.raw SECONDS TRACK.mid [CACHE_FOLDER]   (16-bit stereo, 44100 Hz)
// With a cache folder the track is rendered ahead into it first, and played from there.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/sdl/sdl_audio.h"
// Builds also in a tree from before the music device had a header of its own, for "before".
#if __has_include("platform/sdl/sdl_music_device.h")
#include "platform/sdl/sdl_music_device.h"
#endif
#if __has_include("platform/sdl/rendered_track_cache.h")
#include "platform/sdl/rendered_track_cache.h"
#define VONKEL_RENDERED_TRACKS 1
#endif

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: %s OUTPUT.raw SECONDS TRACK.mid [CACHE_FOLDER]\n", argv[0]);
    return 2;
  }
  const std::string output = argv[1];
  const double seconds = std::atof(argv[2]);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  // A rendered track is read from its file at about the pace it plays: five times real time.
  setenv("SDL_DISKAUDIODELAY", argc == 5 ? "5" : "0", 1);
  using namespace vonkel::platform;
  SdlAudio audio;
  if (!audio.is_open()) {
    std::fprintf(stderr, "no audio device: %s\n", audio.open_error().c_str());
    return 1;
  }
  // The track's end is of no interest here: notices are dropped.
#ifdef VONKEL_RENDERED_TRACKS
  std::optional<RenderedTrackCache> rendered;
  if (argc == 5) rendered.emplace(argv[4], kDefaultSoundFont);
  SdlMusicDevice music(
      audio, [](std::function<void()>) {}, kDefaultSoundFont, rendered ? &*rendered : nullptr);
  if (rendered) {
    music.Open(argv[3]);
    if (!rendered->WaitUntilIdle(std::chrono::minutes(5))) return 1;
  }
#else
  if (argc == 5) {
    std::fprintf(stderr, "this tree renders no tracks ahead\n");
    return 2;
  }
  SdlMusicDevice music(audio, [](std::function<void()>) {});
#endif
  music.Open(argv[3]);
  // The device ran on while the synthesiser loaded: the music's seconds count from here.
  std::error_code error;
  const std::uintmax_t started = std::filesystem::file_size(output, error);
  music.Play();
  const auto wanted = started + static_cast<std::uintmax_t>(seconds * 44100) * 4;
  while (std::filesystem::file_size(output, error) < wanted || error) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return 0;
}
