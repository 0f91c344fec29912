// Renders every track of a Music folder into the user's cache, as the menu does for each track
// the first time it plays, and waits until all are ready: the state of a machine where the
// music has been heard once. The benchmark measures the music's idle cost from there.
//
// Usage: render_music_ahead MUSIC_FOLDER

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/sdl/rendered_track_cache.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_music_device.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s MUSIC_FOLDER\n", argv[0]);
    return 2;
  }
  using namespace vonkel::platform;
  RenderedTrackCache cache(RenderedTrackCache::DefaultFolder(), kDefaultSoundFont);
  int queued = 0;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    try {
      MidiTrack track = ReadMidiTrack(entry.path().string());
      cache.RenderAhead(std::move(track.data), track.frames);
      ++queued;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s\n", error.what());
    }
  }
  if (!cache.WaitUntilIdle(std::chrono::minutes(10))) return 1;
  std::printf("%d tracks rendered into %s\n", queued, RenderedTrackCache::DefaultFolder().c_str());
  return 0;
}
