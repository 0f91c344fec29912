#include "platform/win32/win32_mci_music_device.h"

#include <stdexcept>

#include "platform/midi_file.h"
#include "platform/package_file.h"
#include "platform/win32/win32_error_text.h"
#include "platform/win32/windows_headers.h"

namespace vonkel::platform {
namespace {

constexpr const char* kNoticeWindowClass = "TvonkelMciNotices";

LRESULT CALLBACK NoticeWindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The creation parameter is the device object; storing it in the window lets later notices find
  // their way to it.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lparam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  if (message == MM_MCINOTIFY) {
    auto* device = reinterpret_cast<Win32MciMusicDevice*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (device != nullptr) device->OnDeviceNotice(wparam, static_cast<unsigned>(lparam));
    return 0;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

std::string MciErrorText(MCIERROR error) {
  char text[256] = {};
  if (!mciGetErrorStringA(error, text, sizeof text) || text[0] == '\0') {
    return "MCI error " + std::to_string(error);
  }
  return text;
}

HWND MakeNoticeWindow(Win32MciMusicDevice* device) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = NoticeWindowProcedure;
  window_class.hInstance = instance;
  window_class.lpszClassName = kNoticeWindowClass;
  // The class stays registered after a window is destroyed, so finding it there already counts as
  // success.
  if (RegisterClassExA(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw std::runtime_error("Cannot register the music notice window: " +
                             Win32ErrorText(GetLastError()));
  }
  HWND window = CreateWindowExA(0, kNoticeWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                instance, device);
  if (window == nullptr) {
    throw std::runtime_error("Cannot make the music notice window: " +
                             Win32ErrorText(GetLastError()));
  }
  return window;
}

}  // namespace

Win32MciMusicDevice::Win32MciMusicDevice(PostToUi post_to_ui)
    : post_to_ui_(std::move(post_to_ui)), window_(MakeNoticeWindow(this)) {}

// Dropping alive_ makes the calls already posted do nothing when they run. Clearing the playback
// number keeps late notices from posting more.
Win32MciMusicDevice::~Win32MciMusicDevice() {
  alive_.reset();
  active_playback_ = 0;
  if (device_ != 0) mciSendCommandA(device_, MCI_CLOSE, MCI_WAIT, 0);
  DestroyWindow(static_cast<HWND>(window_));
}

void Win32MciMusicDevice::OnDeviceNotice(unsigned long long flags, unsigned device) {
  // Aborted and superseded notices follow a stop, a close or a new command of our own, whose
  // end has been told already. Success is a playback that ran out; failure ends it too.
  if (device != device_ || active_playback_ == 0) return;
  if (flags == MCI_NOTIFY_SUCCESSFUL) {
    EndPlayback(TrackEnd::kPlayedOut);
  } else if (flags == MCI_NOTIFY_FAILURE) {
    EndPlayback(TrackEnd::kFailed);
  }
}

void Win32MciMusicDevice::DrainDeviceNotices() {
  // Notices already queued belong to the playback that is ending now, never to the next one.
  MSG message;
  while (
      PeekMessageA(&message, static_cast<HWND>(window_), MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE)) {
    DispatchMessageA(&message);
  }
}

void Win32MciMusicDevice::EndPlayback(TrackEnd end) {
  if (active_playback_ == 0) return;
  active_playback_ = 0;
  played_out_ = end == TrackEnd::kPlayedOut;
  post_to_ui_([this, alive = std::weak_ptr<bool>(alive_), end] {
    if (alive.expired()) return;
    // Stopped, closed, opened or played again since: that track's end is no longer news.
    const bool still_played_out = played_out_;
    if (on_track_end) {
      on_track_end(end == TrackEnd::kPlayedOut && !still_played_out ? TrackEnd::kStopped : end);
    }
  });
}

void Win32MciMusicDevice::Open(const std::string& path) {
  CloseFile();
  // The sequencer would read whatever the name holds, however large: it is read here first, so
  // that only a file that is not MIDI counts as damaged, and the sequencer's own failures as
  // the sequencer's.
  const PackageFile file = ReadPackageFile(path, kSoundFileLimit);
  if (!file.read()) throw std::runtime_error("Cannot read " + path + ": " + file.reason);
  if (!PlayableMidiData(file.bytes)) throw DamagedMusicFile("Not a complete MIDI file: " + path);
  MCI_OPEN_PARMSA open{};
  open.lpstrDeviceType = "sequencer";
  open.lpstrElementName = path.c_str();
  const MCIERROR error = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT,
                                         reinterpret_cast<DWORD_PTR>(&open));
  if (error != 0) {
    // No MIDI output at all is a machine without sound, not a file the sequencer cannot play.
    if (error == MCIERR_SEQ_NOMIDIPRESENT || midiOutGetNumDevs() == 0) {
      throw NoSoundDevice(MciErrorText(error));
    }
    throw std::runtime_error(MciErrorText(error));
  }
  device_ = open.wDeviceID;
  MCI_SET_PARMS format{};
  format.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
  mciSendCommandA(device_, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT,
                  reinterpret_cast<DWORD_PTR>(&format));
  ApplyVolume();
}

void Win32MciMusicDevice::SetVolume(int percent) {
  volume_percent_ = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  ApplyVolume();
}

void Win32MciMusicDevice::ApplyVolume() {
  // The sequencer plays through the MIDI mapper; its volume holds both channels, 0xFFFF each
  // at full. A device that cannot change its volume plays at its own.
  const DWORD channel = static_cast<DWORD>(0xFFFF * volume_percent_ / 100);
  midiOutSetVolume(reinterpret_cast<HMIDIOUT>(static_cast<UINT_PTR>(MIDI_MAPPER)),
                   channel | (channel << 16));
}

void Win32MciMusicDevice::StartPlayback(std::uint64_t playback) {
  MCI_PLAY_PARMS play{};
  play.dwCallback = reinterpret_cast<DWORD_PTR>(window_);
  const MCIERROR error =
      mciSendCommandA(device_, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play));
  // A refused play command throws before the number is set, so IsPlaying stays false.
  if (error != 0) throw std::runtime_error(MciErrorText(error));
  active_playback_ = playback;
}

// Does nothing when no file is open or one is already playing. After a Stop there is no seek, so
// the track goes on from the device's position; only a track that played out is sent back to the
// start.
void Win32MciMusicDevice::Play() {
  if (device_ == 0 || IsPlaying()) return;
  DrainDeviceNotices();
  if (played_out_) {
    // At its end a track starts again from the top.
    mciSendCommandA(device_, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, 0);
  }
  played_out_ = false;
  StartPlayback(next_playback_++);
}

void Win32MciMusicDevice::Stop() {
  if (device_ == 0 || active_playback_ == 0) return;
  mciSendCommandA(device_, MCI_STOP, MCI_WAIT, 0);
  DrainDeviceNotices();
  EndPlayback(TrackEnd::kStopped);
}

void Win32MciMusicDevice::Close() {
  CloseFile();
}

void Win32MciMusicDevice::CloseFile() {
  if (device_ == 0) return;
  mciSendCommandA(device_, MCI_CLOSE, MCI_WAIT, 0);
  DrainDeviceNotices();
  EndPlayback(TrackEnd::kStopped);
  device_ = 0;
  played_out_ = false;
}

void Win32MciMusicDevice::Rewind() {
  if (device_ == 0) return;
  const std::uint64_t playback = active_playback_;
  // Seeking stops a playback: one that was under way goes on from the top, with no notice.
  active_playback_ = 0;
  mciSendCommandA(device_, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, 0);
  DrainDeviceNotices();
  played_out_ = false;
  if (playback != 0) {
    try {
      StartPlayback(playback);
    } catch (const std::runtime_error&) {
      active_playback_ = playback;
      EndPlayback(TrackEnd::kStopped);
    }
  }
}

}  // namespace vonkel::platform
