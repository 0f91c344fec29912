#pragma once
// Plays a spoken prompt or sound effect when its file is there; a missing file is skipped
// without a word.

#include <string>

#include "audio/wave_player.h"

namespace vonkel::ui {
class ThreadedTimer;
}

namespace vonkel::audio {

// Loads `path` into `player` when it names an existing file (case-blind; a folder does not
// count; a look-up given up on stalled storage finds nothing). Without `sound_timer` the cue plays
// at once; with it the timer is started instead and its handler plays whatever the player holds on
// the first tick (it must stop the timer). A timer already running is left alone, so a second cue
// loaded before the tick replaces the first and plays once, at the time already set.
void PlayCue(WavePlayer& player, const std::string& path, ui::ThreadedTimer* sound_timer);

}  // namespace vonkel::audio
