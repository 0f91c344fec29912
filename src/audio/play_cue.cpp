/*
 * Looks up a cue's file, loads it into the caller's player, then either starts it or leaves the
 * start to the given timer.
 */
#include "audio/play_cue.h"

#include <optional>

#include "platform/package_path.h"
#include "ui/timer.h"

namespace vonkel::audio {

void PlayCue(WavePlayer& player, const std::string& path, ui::ThreadedTimer* sound_timer) {
  const std::optional<std::string> found = platform::FindPackageFile(path);
  if (!found) return;
  player.LoadFromFile(*found);
  if (sound_timer == nullptr) {
    player.Play();
  } else if (!sound_timer->enabled()) {
    sound_timer->Start();
  }
}

}  // namespace vonkel::audio
