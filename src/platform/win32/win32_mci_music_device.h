#pragma once
// MIDI files through the MCI sequencer. The device tells of a playback's end with MM_MCINOTIFY
// to a message-only window of this object; the notice is handed to the user-interface thread.
// A notice tells of a track that played out only when nothing has been done with the device
// since, by the time the notice is delivered.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio.h"

namespace vonkel::platform {

class Win32MciMusicDevice final : public MusicDevice {
 public:
  // Must be made and used on the user-interface thread, whose message loop delivers the
  // device's notices. Notices go out through `post_to_ui`.
  explicit Win32MciMusicDevice(PostToUi post_to_ui);
  ~Win32MciMusicDevice() override;
  Win32MciMusicDevice(const Win32MciMusicDevice&) = delete;
  Win32MciMusicDevice& operator=(const Win32MciMusicDevice&) = delete;

  // Throws std::runtime_error with mciGetErrorStringA's text.
  void Open(const std::string& path) override;
  void Play() override;
  void Stop() override;
  void Close() override;
  void Rewind() override;
  bool IsPlaying() const override { return active_playback_ != 0; }
  void SetVolume(int percent) override;

  // The message-only window's procedure calls this for MM_MCINOTIFY.
  void OnDeviceNotice(unsigned long long flags, unsigned device);

 private:
  void StartPlayback(std::uint64_t playback);
  void EndPlayback(TrackEnd end);
  void DrainDeviceNotices();
  void CloseFile();
  void ApplyVolume();

  PostToUi post_to_ui_;
  void* window_ = nullptr;  // HWND of the message-only window
  unsigned device_ = 0;     // MCIDEVICEID; 0 when nothing is open

  // The playback under way (0: none); each one's end is told exactly once.
  std::uint64_t active_playback_ = 0;
  std::uint64_t next_playback_ = 1;
  bool played_out_ = false;
  int volume_percent_ = 100;

  // Notices of a device that is gone are dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vonkel::platform
