#pragma once
// Top-level windows, their pixels and their input: what the window layer needs of the
// window system.

#include <cstdint>
#include <span>
#include <string>

#include "platform/key.h"

namespace vonkel::platform {

using WindowId = std::uint32_t;

struct PixelRect {
  int left = 0, top = 0, width = 0, height = 0;

  bool operator==(const PixelRect&) const = default;
};

// 32-bit pixels 0xAARRGGBB, row-major, `width` pixels a row.
struct PixelView {
  int width = 0;
  int height = 0;
  const std::uint32_t* pixels = nullptr;
};

enum class CursorShape { kArrow, kHand };

enum class EventType {
  kMouseMove,
  kMouseDown,
  kMouseUp,
  kKeyDown,
  kKeyUp,         // `key` is Key::kNone for a key the program does not name (a modifier, say);
                  // `modifiers` are those still held after the release
  kTextInput,     // `text` holds the characters typed
  kCloseRequest,  // the window manager asks the window to close
  kMinimized,
  kRestored,
  kExposed,
};

struct Event {
  EventType type = EventType::kMouseMove;
  WindowId window = 0;
  int x = 0, y = 0;  // window coordinates
  int button = 1;    // 1 primary, 2 middle, 3 secondary
  int clicks = 1;    // 2 for the second press of a double click
  Key key = Key::kNone;
  unsigned modifiers = 0;  // Modifier bits
  std::u32string text;     // Unicode code points
};

class VideoDriver {
 public:
  virtual ~VideoDriver() = default;

  virtual WindowId CreateWindow(const std::string& title, const PixelRect& bounds) = 0;
  virtual void DestroyWindow(WindowId window) = 0;
  virtual void SetBounds(WindowId window, const PixelRect& bounds) = 0;
  virtual void SetTitle(WindowId window, const std::string& title) = 0;
  virtual void Show(WindowId window, bool visible) = 0;
  virtual void Raise(WindowId window) = 0;
  virtual void Minimize(WindowId window) = 0;
  virtual void Restore(WindowId window) = 0;
  virtual bool IsMinimized(WindowId window) const = 0;
  // Copies the given parts of the window's picture to the screen.
  virtual void Present(WindowId window, const PixelView& picture,
                       std::span<const PixelRect> parts) = 0;
  virtual void SetCursor(WindowId window, CursorShape shape) = 0;
  // The program's own pointer picture for a shape, with its hot spot.
  virtual void DefineCursor(CursorShape shape, const PixelView& picture, int hot_x, int hot_y) = 0;
  virtual PixelRect ScreenBounds() const = 0;
  // From now on the windows are laid out on a screen of the design size, which is shown
  // enlarged to fill the real screen (centred, with black bars, smoothly filtered); windows
  // keep their design bounds and pointer positions come back in them, and ScreenBounds is the
  // design screen. False, and nothing changes, where the window system cannot do it.
  virtual bool ScaleScreenFrom(int design_width, int design_height) {
    (void)design_width;
    (void)design_height;
    return false;
  }

  // Waits for the next input event at most `timeout_ms` (negative: no limit). False when the
  // time ran out or Wake was called.
  virtual bool WaitEvent(Event& event, int timeout_ms) = 0;
  // Callable from any thread: makes a waiting WaitEvent return.
  virtual void Wake() = 0;
};

}  // namespace vonkel::platform
