#pragma once
// The cue output on Windows: PlaySoundA from memory, asynchronously. The system plays one
// such sound at a time for the process, so a new cue cuts off the one before it.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio.h"

namespace vonkel::platform {

class Win32WaveOutput final : public WaveOutput {
 public:
  Win32WaveOutput() = default;
  // Stops the cue, so the system no longer reads the bytes that are about to go.
  ~Win32WaveOutput() override;
  Win32WaveOutput(const Win32WaveOutput&) = delete;
  Win32WaveOutput& operator=(const Win32WaveOutput&) = delete;

  // SND_MEMORY | SND_ASYNC | SND_NODEFAULT: no default system sound when the bytes are not a
  // sound or there is no output device.
  void Play(std::shared_ptr<const std::vector<std::uint8_t>> wave_file) override;
  void Stop() override;

 private:
  // The bytes the system plays from: kept until the cue is stopped or replaced.
  std::shared_ptr<const std::vector<std::uint8_t>> sounding_;
};

}  // namespace vonkel::platform
