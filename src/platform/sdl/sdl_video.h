#pragma once
// The window system through SDL2: borderless windows painted from the compositor's pictures.

#include <SDL.h>

#include <map>

#include "platform/video.h"

namespace vonkel::platform {

class SdlVideo : public VideoDriver {
 public:
  // Throws std::runtime_error with SDL's reason when there is no display to open.
  SdlVideo();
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

 private:
  SDL_Window* Find(WindowId window) const;
  bool Translate(const SDL_Event& in, Event& out) const;

  std::map<WindowId, SDL_Window*> windows_;
  std::map<CursorShape, SDL_Cursor*> cursors_;
  Uint32 wake_event_ = 0;
};

}  // namespace vonkel::platform
