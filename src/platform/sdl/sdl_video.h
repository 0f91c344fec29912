#pragma once
// The window system through SDL2: borderless windows painted from the compositor's pictures.
// The stand-in activity program uses it; the menu itself has its own Xlib windows.

#include <SDL.h>

#include <functional>
#include <map>
#include <optional>

#include "platform/posix/loop_wake_up.h"
#include "platform/video.h"

namespace vonkel::platform {

class SdlVideo : public VideoDriver {
 public:
  // Throws std::runtime_error with SDL's reason when there is no display to open; also when
  // SDL could only fall back to a driver without a screen, unless `headless_allowed`.
  explicit SdlVideo(bool headless_allowed = false);
  ~SdlVideo() override;

  WindowId CreateWindow(const std::string& title, const PixelRect& bounds) override;
  void DestroyWindow(WindowId window) override;
  void SetBounds(WindowId window, const PixelRect& bounds) override;
  void SetTitle(WindowId window, const std::string& title) override;
  void Show(WindowId window, bool visible) override;
  void Raise(WindowId window) override;
  void Minimize(WindowId window) override;
  void Restore(WindowId window) override;
  bool IsMinimized(WindowId window) const override;
  void Present(WindowId window, const PixelView& picture,
               std::span<const PixelRect> parts) override;
  void SetCursor(WindowId window, CursorShape shape) override;
  void DefineCursor(CursorShape shape, const PixelView& picture, int hot_x, int hot_y) override;
  PixelRect ScreenBounds() const override;
  bool WaitEvent(Event& event, int timeout_ms) override;
  void Wake() override;

  // Where the screen is now, read from the display itself; empty when it cannot say. Without
  // it the screen is the size SDL found at start-up.
  void set_live_screen_bounds(std::function<std::optional<PixelRect>()> source) {
    live_screen_bounds_ = std::move(source);
  }

 private:
  static constexpr int kPollSliceMs = 10;
  SDL_Window* Find(WindowId window) const;
  bool Translate(const SDL_Event& in, Event& out) const;

  std::map<WindowId, SDL_Window*> windows_;
  std::map<CursorShape, SDL_Cursor*> cursors_;
  // The loop is woken through a descriptor of its own, never through SDL's wake-up event:
  // SDL sends that to the window that last waited for events, which may be gone by then.
  LoopWakeUp wake_up_;
  // The window system's connection, watched for input while the loop waits; -1 before the
  // first window (or with a driver that has none).
  int connection_fd_ = -1;
  std::function<std::optional<PixelRect>()> live_screen_bounds_;
};

}  // namespace vonkel::platform
