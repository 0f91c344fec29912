#pragma once
// The window system through Xlib: borderless windows that show the compositor's pictures, and
// their input. A plain Xlib client starts in a fraction of the time a general window library
// needs, which is most of what a child waits for before the first picture.

#include <X11/Xlib.h>
// X.h names a size query CursorShape; the program's pointer shapes go by that name.
#undef CursorShape

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/posix/loop_wake_up.h"
#include "platform/screen_scaling.h"
#include "platform/video.h"
#include "platform/x11/x11_enlarged_picture.h"
#include "platform/x11/x11_input.h"
#include "platform/x11/x11_palette.h"

namespace vonkel::platform {

class X11Video : public VideoDriver {
 public:
  // When the input method opens: reading the locale's compose rules takes about a millisecond,
  // which a program may rather spend after its first picture.
  enum class InputMethod { kOpenNow, kOpenLater };

  // Throws std::runtime_error when the display cannot be opened. The X error policy should be
  // installed before: a window of ours may vanish at any time.
  explicit X11Video(const std::string& display_name = "",
                    InputMethod input_method = InputMethod::kOpenNow);
  ~X11Video() override;
  X11Video(const X11Video&) = delete;
  X11Video& operator=(const X11Video&) = delete;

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
  bool ScaleScreenFrom(int design_width, int design_height) override;
  bool WaitEvent(Event& event, int timeout_ms) override;
  void Wake() override;

  // Opens the input method, which composes dead keys (ê, ë, ô), if it is not open yet; the
  // windows made before it get their input contexts now.
  void OpenInputMethod();

  // The connection to the server, for the desktop and display services of the window thread.
  ::Display* connection() const { return display_; }

  // Where the screen is now, read from the display itself; empty when it cannot say. Without
  // it the screen is the size of the X screen.
  void set_live_screen_bounds(std::function<std::optional<PixelRect>()> source) {
    live_screen_bounds_ = std::move(source);
  }

 private:
  struct OurWindow {
    XIC input_context = nullptr;
    // On the screen, and as the window layer placed it (the same unless the screen is scaled).
    PixelRect bounds;
    PixelRect design_bounds;
    // The picture, enlarged by the server, while the screen is scaled.
    std::unique_ptr<X11EnlargedPicture> enlarged;
    bool hidden_by_us = true;
    bool minimized = false;
    // Shown, and the window manager has not put it on the screen yet.
    bool awaiting_map = false;
    // Raised while awaiting its map: asked to be made the active window once the first
    // picture is out, so that the picture does not wait for the server's time stamp.
    bool activate_after_picture = false;
    // Asked of the window manager to be a full-screen window.
    bool full_screen = false;
  };
  // The atoms the windows use, looked up once.
  enum AtomName {
    kWmProtocols,
    kWmDeleteWindow,
    kNetWmPing,
    kWmState,
    kNetWmState,
    kNetWmStateHidden,
    kNetActiveWindow,
    kNetWmName,
    kUtf8String,
    kNetWmPid,
    kMotifWmHints,
    kNetWmWindowType,
    kNetWmWindowTypeNormal,
    kNetWmStateFullscreen,
    kNetWmUserTime,
    kAtomCount
  };

  OurWindow* Find(WindowId window);
  const OurWindow* Find(WindowId window) const;
  void AttachInputContext(Window window, OurWindow& ours);
  // The plain pointer, made when first needed: loading it takes the server a while.
  Cursor Arrow();
  void SetFixedSize(Window window, const PixelRect& bounds);
  void WaitUntilMapped(Window window);
  void Activate(Window window);
  PixelRect RealScreenBounds() const;
  bool CoversScreen(const PixelRect& bounds) const;
  void SetStateAtMap(Window window, OurWindow& ours);
  void SetUserTime(Window window, Time time);
  void NoteUserInput(Window window, Time time);
  void SendFullScreenState(Window window, bool full_screen);
  // The window's place on the screen for its design bounds.
  PixelRect OnScreen(const PixelRect& design_bounds) const;
  // Copies the parts of the picture to a drawable of the picture's size.
  void PutParts(Drawable target, const PixelView& picture, std::span<const PixelRect> parts);
  void PutConverted(Drawable target, const PixelView& picture, const PixelRect& part);
  // The first picture of a window just shown.
  void PresentAtMap(Window window, OurWindow& ours, const PixelView& picture,
                    std::span<const PixelRect> parts);
  void PresentEnlarged(Window window, OurWindow& ours, const PixelView& picture,
                       std::span<const PixelRect> parts);
  // Puts the parts into the window's picture at its own size; gives the parts that went in
  // (all of the picture when its pixmap is new).
  std::span<const PixelRect> PutEnlargedSource(Window window, OurWindow& ours,
                                               const PixelView& picture,
                                               std::span<const PixelRect> parts);
  // Draws those parts enlarged into the window.
  void ShowEnlarged(Window window, const OurWindow& ours, const PixelView& picture,
                    std::span<const PixelRect> parts);
  // Paints the black bars beside an enlarged picture.
  void FillBars(Window window, const OurWindow& ours);
  // Turns one X event into the window layer's events, queued in order.
  void Translate(XEvent& event);
  void TranslateKeyPress(XKeyEvent& key, const OurWindow& ours);
  void TranslateKeyRelease(const XKeyEvent& key);
  // A pointer position in the window, in the window layer's coordinates.
  void SetDesignPosition(Event& event, const OurWindow& ours, int x, int y) const;
  void TranslateClientMessage(const XClientMessageEvent& message);

  // Made first: nothing is left to close when it cannot be made.
  LoopWakeUp wake_up_;
  ::Display* display_ = nullptr;
  int screen_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  // True when the visual lays a pixel out as the pictures do (0x00RRGGBB in 32 bits): the
  // picture then goes to the server as it is, without a copy.
  bool same_pixel_layout_ = false;
  GC gc_ = nullptr;
  // On a screen whose pixels index a colormap: the colours the pictures are drawn with.
  std::unique_ptr<X11Palette> palette_;
  XIM input_method_ = nullptr;
  bool input_method_opened_ = false;
  std::array<Atom, kAtomCount> atoms_{};
  std::map<WindowId, OurWindow> windows_;
  std::map<CursorShape, Cursor> cursors_;
  Cursor arrow_ = 0;
  std::deque<Event> queued_;
  ClickCounter clicks_;
  // The server time of the last key press or click: the window manager lets a window that
  // asks for the focus with it have the focus.
  Time last_input_time_ = CurrentTime;
  // Never shown: tells the server's present time (see x11_server_time.h).
  Window clock_window_ = None;
  std::function<std::optional<PixelRect>()> live_screen_bounds_;
  // Set once the design screen is shown enlarged on a larger real screen.
  std::optional<ScreenScaling> scaling_;
  // The whole picture as one part, for a window's new pixmap.
  PixelRect whole_picture_;
};

}  // namespace vonkel::platform
