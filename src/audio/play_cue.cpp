#include "audio/play_cue.h"

#include "app/file_names.h"
#include "ui/timer.h"

namespace vonkel::audio {

void PlayCue(WavePlayer& player, const std::string& path, ui::ThreadedTimer* sound_timer) {
  if (!app::FileExists(path)) return;
  player.LoadFromFile(path);
  if (sound_timer == nullptr) {
    player.Play();
  } else if (!sound_timer->enabled()) {
    sound_timer->Start();
  }
}

}  // namespace vonkel::audio
