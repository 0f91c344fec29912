#pragma once
// The platform services the menu works with, handed to it by the program entry (real ones)
// or by a test (fakes).

#include <functional>
#include <string>

#include "audio/background_music.h"
#include "platform/audio.h"
#include "platform/desktop.h"
#include "platform/display.h"
#include "platform/process.h"
#include "platform/system_info.h"

namespace vonkel::app {

struct Services {
  platform::Desktop& desktop;
  const platform::SystemInfo& system;
  platform::WaveOutput& wave_output;
  platform::MusicDevice& music;
  audio::RandomSource& random;
  platform::ProcessLauncher& launcher;
  platform::Display& display;
  // Where the volume control is looked for: the operating system's folder, then the system
  // folder, each ending with the separator. The program entry fills these in with its
  // platform's rules.
  std::string operating_system_folder{};
  std::string system_folder{};
  // The utility's file name on this system.
  std::string volume_control_file_name{};
  // Tells the administrator about a learner register that cannot be written (standard error
  // and the system log); standard error alone when not set.
  std::function<void(const std::string&)> tell_administrator{};
};

}  // namespace vonkel::app
