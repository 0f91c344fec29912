// Runs the menu's user caches as the account it is started as, for the test of caches that other
// accounts have tampered with (cache_accounts_test.sh).
//
//   cache_account_helper render FOLDER     renders the test's track into FOLDER: "rendered NAME"
//   cache_account_helper music LIMIT       the music cache in the user's cache folder: looks the
//                                          track up ("found"/"none" and the milliseconds taken),
//                                          then renders it with room for LIMIT bytes: "done"
//   cache_account_helper compose           the Compose cache: the folder named, or "-"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/midi_file.h"
#include "platform/sdl/rendered_track_cache.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_music_device.h"
#include "platform/x11/x11_compose_cache.h"

namespace {

using vonkel::platform::RenderedTrackCache;

const std::vector<std::uint8_t> kTrack{'M', 'T', 'h', 'd',  0,   0,   0, 6,    0,    0,  0, 1,
                                       0,   96,  'M', 'T',  'r', 'k', 0, 0,    0,    12, 0, 0x90,
                                       60,  100, 96,  0x80, 60,  0,   0, 0xFF, 0x2F, 0};

std::int64_t TrackFrames() {
  const auto seconds = vonkel::platform::MidiPlayingSeconds(kTrack);
  return seconds ? std::llround(*seconds * vonkel::platform::kSoundRate) : 0;
}

constexpr auto kRenderingLimit = std::chrono::seconds(60);

int Render(const std::string& folder) {
  {
    RenderedTrackCache cache(folder, vonkel::platform::kDefaultSoundFont);
    cache.RenderAhead(kTrack, TrackFrames());
    if (!cache.WaitUntilIdle(kRenderingLimit)) return 1;
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".pcm") {
      std::cout << "rendered " << entry.path().filename().string() << '\n';
      return 0;
    }
  }
  std::cout << "not rendered\n";
  return 1;
}

int Music(std::uint64_t limit) {
  RenderedTrackCache cache(RenderedTrackCache::DefaultFolder(), vonkel::platform::kDefaultSoundFont,
                           limit);
  const auto start = std::chrono::steady_clock::now();
  const bool found = cache.Find(kTrack, TrackFrames()) != nullptr;
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  std::cout << (found ? "found " : "none ") << took.count() << '\n';
  cache.RenderAhead(kTrack, TrackFrames());
  if (!cache.WaitUntilIdle(kRenderingLimit)) return 1;
  std::cout << "done\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "render" && argc == 3) return Render(argv[2]);
  if (command == "music" && argc == 3) return Music(std::strtoull(argv[2], nullptr, 10));
  if (command == "compose" && argc == 2) {
    const vonkel::platform::ComposeCachePointer pointer(vonkel::platform::ComposeCacheFolder(),
                                                        true);
    std::cout << (pointer.folder().empty() ? "-" : pointer.folder()) << '\n';
    return 0;
  }
  std::cerr << "usage: cache_account_helper render FOLDER | music LIMIT | compose\n";
  return 2;
}
