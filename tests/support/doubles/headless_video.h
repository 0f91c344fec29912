#pragma once
// A window system without a screen, for tests: windows are records with a copy of their last
// picture, time is a virtual clock, and input comes from a script of pointer moves, clicks, keys
// and waits that every loop reads, nested modal loops included.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/video.h"

namespace vonkel::platform {

// Thrown out of WaitEvent when the script has run out: the scripted visit is over.
struct ScriptFinished {};

class HeadlessVideo : public VideoDriver {
 public:
  struct Window {
    std::string title;
    PixelRect bounds;
    bool visible = false;
    bool minimized = false;
    CursorShape cursor = CursorShape::kArrow;
    std::vector<std::uint32_t> pixels;  // bounds.width * bounds.height
    int presents = 0;
  };

  explicit HeadlessVideo(VirtualClock& clock, PixelRect screen = {0, 0, 800, 600});

  // The script. Pointer positions are screen coordinates; the event goes to the topmost
  // visible window there. Keys go to the topmost visible window.
  HeadlessVideo& MoveTo(int x, int y);
  HeadlessVideo& Press(int x, int y, int clicks = 1);
  HeadlessVideo& Release(int x, int y);
  HeadlessVideo& Click(int x, int y);
  HeadlessVideo& DoubleClick(int x, int y);
  HeadlessVideo& Key(platform::Key key, unsigned modifiers = 0);
  // A key let go; `modifiers` are those still held afterwards.
  HeadlessVideo& KeyUp(platform::Key key, unsigned modifiers = 0);
  // Characters typed, as a window system hands them over: as code points, or as UTF-8 (its
  // malformed bytes left out, as a backend leaves them out).
  HeadlessVideo& Type(std::u32string characters);
  HeadlessVideo& Type(std::string_view utf8);
  HeadlessVideo& Wait(int ms);
  HeadlessVideo& CloseWindowTitled(const std::string& title);
  HeadlessVideo& CloseTopWindow();
  // Runs `check` when the script reaches this point (inside whatever loop is running then).
  HeadlessVideo& Then(std::function<void()> check);
  bool script_done() const { return script_.empty(); }

  // What is on the screen.
  const std::map<WindowId, Window>& windows() const { return windows_; }
  const Window* TopWindow() const;
  const Window* FindWindow(const std::string& title) const;
  // The visible windows composed in their stacking order over black.
  std::vector<std::uint32_t> Screen() const;
  const PixelRect& screen() const { return screen_; }
  // The real screen the design screen is shown enlarged on, once scaled.
  const std::optional<PixelRect>& scaled_to() const { return scaled_to_; }
  // Preset by tests: a window system that cannot scale.
  bool can_scale = true;

  // VideoDriver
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
  void DefineCursor(CursorShape, const PixelView&, int, int) override {}
  PixelRect ScreenBounds() const override { return screen_; }
  // Windows and the script then work in design coordinates, as the real drivers map them.
  bool ScaleScreenFrom(int design_width, int design_height) override;
  bool WaitEvent(Event& event, int timeout_ms) override;
  void Wake() override {}

 private:
  struct Step {
    enum class Kind { kEvent, kPointer, kWait, kCall, kCloseTitled, kCloseTop };
    Kind kind = Kind::kEvent;
    Event event;
    int remaining_ms = 0;
    std::function<void()> call;
    std::string title;
  };
  WindowId WindowAt(int x, int y) const;
  WindowId TopVisible() const;

  VirtualClock& clock_;
  PixelRect screen_;
  std::optional<PixelRect> scaled_to_;
  std::deque<Step> script_;
  std::map<WindowId, Window> windows_;
  std::vector<WindowId> stacking_;  // bottom to top
  WindowId next_id_ = 1;
  WindowId pressed_window_ = 0;
};

}  // namespace vonkel::platform
