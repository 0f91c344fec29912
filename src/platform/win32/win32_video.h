#pragma once
// The window system on Windows: borderless popup windows painted from the window layer's
// pictures with StretchDIBits, input translated from the windows' messages, and a wait that
// ends on a message, a Wake from any thread, or the timeout.

#include <functional>
#include <memory>

#include "platform/video.h"

namespace vonkel::platform {

// The window class of every window of the program; a second copy finds the running one's
// window by this class and its title. The class is registered under its wide name, so that its
// windows are Unicode ones; the two spell one name.
inline constexpr const char* kWin32WindowClassName = "TvonkelWindow";
inline constexpr const wchar_t* kWin32WideWindowClassName = L"TvonkelWindow";

class Win32Video : public VideoDriver {
 public:
  // Throws std::runtime_error with the system's reason when the window class or the wake
  // event cannot be made.
  Win32Video();
  ~Win32Video() override;
  Win32Video(const Win32Video&) = delete;
  Win32Video& operator=(const Win32Video&) = delete;

  WindowId CreateWindow(const std::string& title, const PixelRect& bounds) override;
  void DestroyWindow(WindowId window) override;
  void SetBounds(WindowId window, const PixelRect& bounds) override;
  void SetTitle(WindowId window, const std::string& title) override;
  void Show(WindowId window, bool visible) override;
  void Raise(WindowId window) override;
  void Minimize(WindowId window) override;
  void Restore(WindowId window) override;
  bool IsMinimized(WindowId window) const override;
  // Keeps a copy of the picture, so that the window repaints itself when uncovered.
  void Present(WindowId window, const PixelView& picture,
               std::span<const PixelRect> parts) override;
  void SetCursor(WindowId window, CursorShape shape) override;
  void DefineCursor(CursorShape shape, const PixelView& picture, int hot_x, int hot_y) override;
  PixelRect ScreenBounds() const override;
  bool ScaleScreenFrom(int design_width, int design_height) override;
  bool WaitEvent(Event& event, int timeout_ms) override;
  void Wake() override;

  // The system's handle (HWND) of a window; null for an unknown one.
  void* NativeWindow(WindowId window) const;

  // Called on the user-interface thread, from inside WaitEvent, when the session ends: with
  // false when Windows asks whether it may end it (the answer is always yes), with true when
  // it ends it, in which case the process may be ended as soon as the call returns.
  std::function<void(bool ending_now)> on_session_end;

  // The system's side, defined with the window procedure in the implementation file.
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vonkel::platform
