#include "platform/win32/win32_wave_output.h"

#include "platform/win32/windows_headers.h"

namespace vonkel::platform {

Win32WaveOutput::~Win32WaveOutput() {
  Stop();
}

void Win32WaveOutput::Play(std::shared_ptr<const std::vector<std::uint8_t>> wave_file) {
  // Stopped first and synchronously: only then may the old bytes be released.
  Stop();
  if (wave_file == nullptr || wave_file->empty()) return;
  sounding_ = std::move(wave_file);
  if (!PlaySoundA(reinterpret_cast<LPCSTR>(sounding_->data()), nullptr,
                  SND_MEMORY | SND_ASYNC | SND_NODEFAULT)) {
    sounding_.reset();  // nothing sounds: no device, or not a sound
  }
}

void Win32WaveOutput::Stop() {
  PlaySoundA(nullptr, nullptr, 0);
  sounding_.reset();
}

}  // namespace vonkel::platform
