#include "platform/sdl/sdl_video.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_session_bus.h"
#include "platform/sdl/sdl_window_connection.h"
#include "platform/utf8_text.h"
#include "platform/x11/x11_compose_cache.h"

namespace vonkel::platform {

SdlVideo::SdlVideo(bool headless_allowed) {
  // Signals are the program's own business: it closes its window on them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A click on a window that is not yet focused counts as a click.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The pictures are composed in software: copying them straight to the X server is quicker to
  // start and lighter than going through an OpenGL framebuffer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL tries the session bus once, while the video starts; without one it gives up quickly.
  const NoSessionBusAutolaunch no_bus_autolaunch;
  // The input method opens while the video starts: it finds the Compose table parsed before.
  const ComposeCachePointer compose_cache;
  // The two locals above must exist before this call and last through it; they end with the
  // constructor, also when it throws.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    throw std::runtime_error(std::string("Cannot open the display: ") + SDL_GetError());
  }
  // The driver name may be null, which std::string cannot be built from.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!headless_allowed && (driver == "offscreen" || driver == "dummy")) {
    // The destructor does not run for a constructor that throws, so SDL's video is shut down here.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error("no display to show the menu on (only the " + driver +
                             " video driver is available)");
  }
  // Typed characters arrive as SDL_TEXTINPUT events, which SDL sends only while text input is on.
  SDL_StartTextInput();
}

SdlVideo::~SdlVideo() {
  // Windows and cursors belong to SDL's video, so they go before it is shut down.
  for (auto& [id, window] : windows_) SDL_DestroyWindow(window);
  for (auto& [shape, cursor] : cursors_) SDL_FreeCursor(cursor);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

SDL_Window* SdlVideo::Find(WindowId window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second;
}

WindowId SdlVideo::CreateWindow(const std::string& title, const PixelRect& bounds) {
  SDL_Window* window = SDL_CreateWindow(title.c_str(), bounds.left, bounds.top, bounds.width,
                                        bounds.height, SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
  if (window == nullptr)
    throw std::runtime_error(std::string("Cannot create a window: ") + SDL_GetError());
  // Using SDL's ID as the key is what lets Translate copy windowID straight into an event.
  const WindowId id = SDL_GetWindowID(window);
  windows_[id] = window;
  // Asked again for each new window until one yields a descriptor; SDL draws its X11 windows
  // through one connection, so the first found serves them all.
  if (connection_fd_ < 0) connection_fd_ = WindowSystemConnectionFd(window);
  return id;
}

void SdlVideo::DestroyWindow(WindowId window) {
  if (SDL_Window* w = Find(window)) SDL_DestroyWindow(w);
  windows_.erase(window);
}

void SdlVideo::SetBounds(WindowId window, const PixelRect& bounds) {
  if (SDL_Window* w = Find(window)) {
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(w, &x, &y);
    SDL_GetWindowSize(w, &width, &height);
    // Size and position are compared separately, so only what differs is requested: a move from
    // 100,100 to 120,100 at the same size sets the position alone.
    if (width != bounds.width || height != bounds.height) {
      SDL_SetWindowSize(w, bounds.width, bounds.height);
    }
    if (x != bounds.left || y != bounds.top) SDL_SetWindowPosition(w, bounds.left, bounds.top);
  }
}

void SdlVideo::SetTitle(WindowId window, const std::string& title) {
  if (SDL_Window* w = Find(window)) SDL_SetWindowTitle(w, title.c_str());
}

void SdlVideo::Show(WindowId window, bool visible) {
  if (SDL_Window* w = Find(window)) {
    if (visible) {
      SDL_ShowWindow(w);
    } else {
      SDL_HideWindow(w);
    }
  }
}

void SdlVideo::Raise(WindowId window) {
  if (SDL_Window* w = Find(window)) SDL_RaiseWindow(w);
}

void SdlVideo::Minimize(WindowId window) {
  if (SDL_Window* w = Find(window)) SDL_MinimizeWindow(w);
}

void SdlVideo::Restore(WindowId window) {
  if (SDL_Window* w = Find(window)) {
    SDL_RestoreWindow(w);
    SDL_RaiseWindow(w);
  }
}

bool SdlVideo::IsMinimized(WindowId window) const {
  SDL_Window* w = Find(window);
  return w != nullptr && (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED) != 0;
}

void SdlVideo::Present(WindowId window, const PixelView& picture,
                       std::span<const PixelRect> parts) {
  // The surface is fetched anew for each picture, because SDL invalidates it when the window
  // changes size.
  SDL_Window* w = Find(window);
  if (w == nullptr) return;
  SDL_Surface* surface = SDL_GetWindowSurface(w);
  if (surface == nullptr) return;
  // A window has no use for alpha: where its pixels are laid out as ours, without it, the
  // picture is read as having none, and SDL copies rows rather than converting each pixel.
  const Uint32 format = surface->format->format == SDL_PIXELFORMAT_RGB888
                            ? SDL_PIXELFORMAT_RGB888
                            : SDL_PIXELFORMAT_ARGB8888;
  // Wraps the caller's pixels without copying them, hence the const_cast: the surface is only read
  // from. A row is width * 4 bytes, so 640 pixels make a pitch of 2560.
  SDL_Surface* source =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(picture.pixels), picture.width,
                                         picture.height, 32, picture.width * 4, format);
  if (source == nullptr) return;
  // SDL blends a surface with alpha by default; without blending the picture's pixels replace the
  // old ones.
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  std::vector<SDL_Rect> rects;
  for (const PixelRect& part : parts) {
    SDL_Rect r{part.left, part.top, part.width, part.height};
    // Picture and window share coordinates, so a part lands where it came from. SDL writes the
    // clipped area into the destination rectangle; the copy keeps `r` intact for the update below.
    SDL_Rect dest = r;
    SDL_BlitSurface(source, &r, surface, &dest);
    rects.push_back(r);
  }
  // Frees only the wrapper; the pixels stay with the caller.
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurfaceRects(w, rects.data(), static_cast<int>(rects.size()));
}

// SDL has one cursor for all windows, so the window is ignored. A shape without a picture of its
// own gets SDL's default cursor.
void SdlVideo::SetCursor(WindowId, CursorShape shape) {
  auto it = cursors_.find(shape);
  if (it != cursors_.end()) {
    SDL_SetCursor(it->second);
  } else {
    SDL_SetCursor(SDL_GetDefaultCursor());
  }
}

void SdlVideo::DefineCursor(CursorShape shape, const PixelView& picture, int hot_x, int hot_y) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(picture.pixels), picture.width, picture.height, 32,
      picture.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return;
  SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hot_x, hot_y);
  SDL_FreeSurface(surface);
  if (cursor == nullptr) return;
  // The old cursor is freed only once the new one exists, so a failure above leaves the earlier
  // definition in use. A redefined shape shows its new picture from the next SetCursor on.
  if (auto it = cursors_.find(shape); it != cursors_.end()) SDL_FreeCursor(it->second);
  cursors_[shape] = cursor;
}

PixelRect SdlVideo::ScreenBounds() const {
  // SDL keeps the size it found at start-up; after a mode switch only the display knows.
  if (live_screen_bounds_) {
    if (std::optional<PixelRect> live = live_screen_bounds_()) return *live;
  }
  // The 800x600 values remain as the answer when SDL cannot report the bounds of display 0.
  SDL_Rect r{0, 0, 800, 600};
  SDL_GetDisplayBounds(0, &r);
  return {r.x, r.y, r.w, r.h};
}

bool SdlVideo::Translate(const SDL_Event& in, Event& out) const {
  out = {};
  switch (in.type) {
    case SDL_MOUSEMOTION:
      out.type = EventType::kMouseMove;
      out.window = in.motion.windowID;
      out.x = in.motion.x;
      out.y = in.motion.y;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.type = in.type == SDL_MOUSEBUTTONDOWN ? EventType::kMouseDown : EventType::kMouseUp;
      out.window = in.button.windowID;
      out.x = in.button.x;
      out.y = in.button.y;
      out.button = in.button.button == SDL_BUTTON_LEFT    ? 1
                   : in.button.button == SDL_BUTTON_RIGHT ? 3
                                                          : 2;
      out.clicks = in.button.clicks;
      return true;
    case SDL_KEYDOWN:
      out.type = EventType::kKeyDown;
      out.window = in.key.windowID;
      out.key = KeyOfSdlKeycode(in.key.keysym.sym);
      out.modifiers = ModifiersOfSdlState(in.key.keysym.mod);
      return out.key != Key::kNone;
    case SDL_TEXTINPUT:
      out.type = EventType::kTextInput;
      out.window = in.text.windowID;
      out.text = CodePointsOfUtf8(in.text.text);
      return true;
    case SDL_WINDOWEVENT:
      out.window = in.window.windowID;
      switch (in.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          out.type = EventType::kCloseRequest;
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
          out.type = EventType::kExposed;
          return true;
        case SDL_WINDOWEVENT_MINIMIZED:
          out.type = EventType::kMinimized;
          return true;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          out.type = EventType::kRestored;
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

// Polling comes before the wake and time checks, so a queued event is delivered even with a
// timeout of 0. It also has to come before sleeping: events SDL has already read no longer show on
// the descriptor. False can also mean that an event was consumed which Translate does not pass on.
bool SdlVideo::WaitEvent(Event& event, int timeout_ms) {
  const WaitLimit limit(timeout_ms);
  for (;;) {
    SDL_Event in;
    // Reads what the server has sent, and hands out what SDL has queued already.
    if (SDL_PollEvent(&in) != 0) return Translate(in, event);
    if (wake_up_.TakeWake() || limit.over()) return false;
    int left = limit.left_ms();
    // Without a connection to watch (another video driver), SDL is asked again now and then.
    if (connection_fd_ < 0 && (left < 0 || left > kPollSliceMs)) left = kPollSliceMs;
    if (!wake_up_.Sleep(connection_fd_, left)) return false;
  }
}

void SdlVideo::Wake() {
  wake_up_.Wake();
}

}  // namespace vonkel::platform
