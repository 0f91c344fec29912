#include "platform/x11/x11_video.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/utf8_text.h"
#include "platform/x11/x11_compose_cache.h"
#include "platform/x11/x11_error_trap.h"
#include "platform/x11/x11_server_time.h"

namespace vonkel::platform {
namespace {

// What every window of ours hears, besides what its input context asks for.
constexpr long kWindowEvents = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                               PointerMotionMask | ExposureMask | StructureNotifyMask |
                               FocusChangeMask;
// A window manager that never maps a window must not hold the program up for longer.
constexpr int kMapWaitMs = 2000;
// How long the server's clock may take to answer before a request goes out without it.
constexpr int kServerTimeWaitMs = 1000;

// The _NET_WM_STATE client message's actions.
constexpr long kStateRemove = 0, kStateAdd = 1;
// The source indication of a request made by an application for itself.
constexpr long kSourceApplication = 1;

// In the order of X11Video::AtomName.
constexpr std::array kAtomNames = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "_NET_WM_PING",
    "WM_STATE",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_ACTIVE_WINDOW",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_NET_WM_PID",
    "_MOTIF_WM_HINTS",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_USER_TIME",
};

// The hints that ask the window manager for no frame and no title bar.
struct MotifHints {
  // Xlib takes property data of format 32 as an array of C longs, even where a long has 64 bits,
  // so these five fields must stay long-sized and in this order.
  unsigned long flags = 2;  // the decorations field is set
  unsigned long functions = 0;
  unsigned long decorations = 0;
  long input_mode = 0;
  unsigned long status = 0;
};

constexpr unsigned long kBitsOfRed = 0xFF0000, kBitsOfGreen = 0x00FF00, kBitsOfBlue = 0x0000FF;

// Depth counts the meaningful bits, not the storage: pixels of depth 24 may take 24 or 32 bits
// each, and only 32 matches the pictures. A depth the server does not list gives false.
bool ServerStoresPixelsIn32Bits(Display* display, int depth) {
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  bool found = false;
  for (int i = 0; i < count; ++i) {
    if (formats[i].depth == depth) found = formats[i].bits_per_pixel == 32;
  }
  if (formats != nullptr) XFree(formats);
  return found;
}

// The visual's pixel value for a picture pixel, for visuals that lay pixels out otherwise
// (16-bit colour, say).
unsigned long PixelValueFor(const Visual* visual, std::uint32_t argb) {
  // Keeps the top bits of an 8-bit channel and moves them to the mask's place. With masks 0xF800,
  // 0x07E0 and 0x001F, the pixel 0x00FF8040 gives red 255 >> 3 = 31, green 128 >> 2 = 32 and blue
  // 64 >> 3 = 8, together 0xF800 | 0x0400 | 0x0008 = 0xFC08.
  const auto scale = [](unsigned value, unsigned long mask) -> unsigned long {
    // An empty mask has no lowest set bit: countr_zero would return the full width of the type,
    // and a shift by that much is undefined.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    return (static_cast<unsigned long>(value >> (8 - std::min(bits, 8))) << shift) & mask;
  };
  return scale((argb >> 16) & 0xFF, visual->red_mask) |
         scale((argb >> 8) & 0xFF, visual->green_mask) | scale(argb & 0xFF, visual->blue_mask);
}

// Cuts a part down to the picture, so that no pixel outside its memory is read. In a picture of
// 100 by 15, the part {-10, 5, 30, 20} becomes {0, 5, 20, 10}; a part wholly outside gets a width
// or height of 0, which the callers skip.
PixelRect Clipped(const PixelRect& part, const PixelView& picture) {
  const int left = std::max(part.left, 0), top = std::max(part.top, 0);
  const int right = std::min(part.left + part.width, picture.width);
  const int bottom = std::min(part.top + part.height, picture.height);
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

}  // namespace

X11Video::X11Video(const std::string& display_name, InputMethod input_method)
    : display_(XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str())) {
  static_assert(kAtomNames.size() == kAtomCount);
  if (display_ == nullptr) {
    const char* named = display_name.empty() ? XDisplayName(nullptr) : display_name.c_str();
    throw std::runtime_error(std::string("Cannot open the display \"") + named + "\"");
  }
  screen_ = DefaultScreen(display_);
  visual_ = DefaultVisual(display_, screen_);
  depth_ = DefaultDepth(display_, screen_);
  same_pixel_layout_ = visual_->c_class == TrueColor && (depth_ == 24 || depth_ == 32) &&
                       visual_->red_mask == kBitsOfRed && visual_->green_mask == kBitsOfGreen &&
                       visual_->blue_mask == kBitsOfBlue &&
                       ServerStoresPixelsIn32Bits(display_, depth_);
  if (X11Palette::NeededFor(visual_)) palette_ = std::make_unique<X11Palette>(display_, screen_);
  gc_ = XCreateGC(display_, RootWindow(display_, screen_), 0, nullptr);
  XInternAtoms(display_, const_cast<char**>(kAtomNames.data()), kAtomNames.size(), False,
               atoms_.data());
  // A key held down repeats as presses only, without a release between them, so that a key
  // held for a while can be told from one pressed again.
  XkbSetDetectableAutoRepeat(display_, True, nullptr);
  clock_window_ = MakeClockWindow(display_);
  if (input_method == InputMethod::kOpenNow) OpenInputMethod();
}

X11Video::~X11Video() {
  palette_.reset();
  for (auto& [id, ours] : windows_) {
    if (ours.input_context != nullptr) XDestroyIC(ours.input_context);
    XDestroyWindow(display_, static_cast<Window>(id));
  }
  for (auto& [shape, cursor] : cursors_) XFreeCursor(display_, cursor);
  if (arrow_ != 0) XFreeCursor(display_, arrow_);
  if (input_method_ != nullptr) XCloseIM(input_method_);
  if (clock_window_ != None) XDestroyWindow(display_, clock_window_);
  XFreeGC(display_, gc_);
  XCloseDisplay(display_);
}

void X11Video::OpenInputMethod() {
  if (input_method_opened_) return;
  input_method_opened_ = true;
  // Composed by the rules of the user's locale, which is only read for it: the program itself
  // keeps the "C" locale.
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "") != nullptr && XSupportsLocale()) {
    XSetLocaleModifiers("");
    const ComposeCachePointer compose_cache;
    input_method_ = XOpenIM(display_, nullptr, nullptr, nullptr);
  }
  std::setlocale(LC_CTYPE, previous.c_str());
  for (auto& [id, ours] : windows_) AttachInputContext(static_cast<Window>(id), ours);
}

void X11Video::AttachInputContext(Window window, OurWindow& ours) {
  if (input_method_ == nullptr || ours.input_context != nullptr) return;
  ours.input_context = XCreateIC(input_method_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                 XNClientWindow, window, XNFocusWindow, window, nullptr);
  if (ours.input_context == nullptr) return;
  long filtered = 0;
  XGetICValues(ours.input_context, XNFilterEvents, &filtered, nullptr);
  XSelectInput(display_, window, kWindowEvents | filtered);
}

Cursor X11Video::Arrow() {
  if (arrow_ == 0) arrow_ = XCreateFontCursor(display_, XC_left_ptr);
  return arrow_;
}

X11Video::OurWindow* X11Video::Find(WindowId window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

const X11Video::OurWindow* X11Video::Find(WindowId window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

WindowId X11Video::CreateWindow(const std::string& title, const PixelRect& design_bounds) {
  const PixelRect bounds = OnScreen(design_bounds);
  XSetWindowAttributes attributes{};
  // No background: the server need not clear a window that is painted whole at once.
  attributes.background_pixmap = None;
  attributes.border_pixel = 0;
  attributes.colormap = DefaultColormap(display_, screen_);
  attributes.event_mask = kWindowEvents;
  const Window window =
      XCreateWindow(display_, RootWindow(display_, screen_), bounds.left, bounds.top,
                    static_cast<unsigned>(std::max(1, bounds.width)),
                    static_cast<unsigned>(std::max(1, bounds.height)), 0, depth_, InputOutput,
                    visual_, CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);
  if (window == None) throw std::runtime_error("Cannot create a window");

  XClassHint class_hint{const_cast<char*>("vonkel"), const_cast<char*>("Vonkel")};
  XWMHints wm_hints{};
  wm_hints.flags = InputHint | StateHint;
  wm_hints.input = True;
  wm_hints.initial_state = NormalState;
  // Set one by one rather than by XSetWMProperties, which reads Xlib's locale tables (half a
  // millisecond of files) for a locale name no window manager here asks for.
  XSetWMHints(display_, window, &wm_hints);
  XSetClassHint(display_, window, &class_hint);
  std::array<char, 256> host{};
  if (gethostname(host.data(), host.size() - 1) == 0) {
    XChangeProperty(display_, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(host.data()),
                    static_cast<int>(std::strlen(host.data())));
  }
  SetFixedSize(window, bounds);
  std::array<Atom, 2> protocols{atoms_[kWmDeleteWindow], atoms_[kNetWmPing]};
  XSetWMProtocols(display_, window, protocols.data(), protocols.size());
  const long pid = getpid();
  XChangeProperty(display_, window, atoms_[kNetWmPid], XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  MotifHints no_frame;
  XChangeProperty(display_, window, atoms_[kMotifWmHints], atoms_[kMotifWmHints], 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&no_frame), 5);
  const Atom normal = atoms_[kNetWmWindowTypeNormal];
  XChangeProperty(display_, window, atoms_[kNetWmWindowType], XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&normal), 1);

  OurWindow ours;
  ours.bounds = bounds;
  ours.design_bounds = design_bounds;
  AttachInputContext(window, ours);
  const auto id = static_cast<WindowId>(window);
  windows_[id] = std::move(ours);
  SetTitle(id, title);
  return id;
}

void X11Video::DestroyWindow(WindowId window) {
  OurWindow* ours = Find(window);
  if (ours == nullptr) return;
  if (ours->input_context != nullptr) XDestroyIC(ours->input_context);
  ours->enlarged.reset();
  XDestroyWindow(display_, static_cast<Window>(window));
  XFlush(display_);
  windows_.erase(window);
  // What was queued for the window is of no use to anyone now.
  std::erase_if(queued_, [window](const Event& event) { return event.window == window; });
}

void X11Video::SetFixedSize(Window window, const PixelRect& bounds) {
  XSizeHints size{};
  // The program places its windows itself (centred, or over the whole screen).
  size.flags = USPosition | PPosition | PMinSize | PMaxSize;
  size.x = bounds.left;
  size.y = bounds.top;
  // Equal minimum and maximum sizes tell the window manager that the user cannot resize the
  // window.
  size.min_width = size.max_width = bounds.width;
  size.min_height = size.max_height = bounds.height;
  XSetWMNormalHints(display_, window, &size);
}

void X11Video::SetBounds(WindowId window, const PixelRect& design_bounds) {
  OurWindow* ours = Find(window);
  if (ours == nullptr || design_bounds.width <= 0 || design_bounds.height <= 0) return;
  const PixelRect bounds = OnScreen(design_bounds);
  if (design_bounds.width != ours->design_bounds.width ||
      design_bounds.height != ours->design_bounds.height) {
    ours->enlarged.reset();
  }
  ours->design_bounds = design_bounds;
  const auto x_window = static_cast<Window>(window);
  SetFixedSize(x_window, bounds);
  XMoveResizeWindow(display_, x_window, bounds.left, bounds.top,
                    static_cast<unsigned>(bounds.width), static_cast<unsigned>(bounds.height));
  ours->bounds = bounds;
  if (!ours->hidden_by_us && ours->full_screen != CoversScreen(bounds)) {
    ours->full_screen = !ours->full_screen;
    SendFullScreenState(x_window, ours->full_screen);
  }
  XFlush(display_);
}

void X11Video::SetTitle(WindowId window, const std::string& title) {
  if (Find(window) == nullptr) return;
  const auto x_window = static_cast<Window>(window);
  XChangeProperty(display_, x_window, atoms_[kNetWmName], atoms_[kUtf8String], 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()),
                  static_cast<int>(title.size()));
  // Older tools read WM_NAME: Latin-1, STRING's encoding, as it is; other text as Xlib
  // converts it.
  if (std::optional<std::string> latin1 = Latin1OfUtf8(title)) {
    for (const Atom property : {Atom{XA_WM_NAME}, Atom{XA_WM_ICON_NAME}}) {
      XChangeProperty(display_, x_window, property, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(latin1->data()),
                      static_cast<int>(latin1->size()));
    }
  } else {
    char* text = const_cast<char*>(title.c_str());
    XTextProperty name{};
    if (Xutf8TextListToTextProperty(display_, &text, 1, XStdICCTextStyle, &name) >= Success) {
      XSetWMName(display_, x_window, &name);
      XSetWMIconName(display_, x_window, &name);
      XFree(name.value);
    }
  }
  XFlush(display_);
}

// Returns once the window's MapNotify arrives, the time is up or poll fails. XCheckIfEvent takes
// only the matching event out of Xlib's queue, so others read meanwhile stay there in order for
// WaitEvent.
void X11Video::WaitUntilMapped(Window window) {
  const WaitLimit limit(kMapWaitMs);
  XEvent event;
  auto is_map_of_window = [](Display*, XEvent* candidate, XPointer target) -> Bool {
    return candidate->type == MapNotify &&
           candidate->xmap.window == *reinterpret_cast<Window*>(target);
  };
  XFlush(display_);
  while (!XCheckIfEvent(display_, &event, is_map_of_window, reinterpret_cast<XPointer>(&window))) {
    if (limit.over()) return;
    // Only the connection: a wake-up is for the loop, which looks at it after the picture.
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    // A signal that interrupts the poll only leads to another look at the queue; the limit keeps
    // running from the start of the wait.
    if (poll(&connection, 1, limit.left_ms()) < 0 && errno != EINTR) return;
  }
}

void X11Video::Show(WindowId window, bool visible) {
  OurWindow* ours = Find(window);
  if (ours == nullptr) return;
  const auto x_window = static_cast<Window>(window);
  if (visible) {
    if (!ours->hidden_by_us) return;
    ours->hidden_by_us = false;
    ours->minimized = false;
    SetStateAtMap(x_window, *ours);
    XMapRaised(display_, x_window);
    XFlush(display_);
    // The window manager shows the window while the first picture is painted; the picture waits
    // for it there, rather than being lost on a window that is not on the screen yet.
    ours->awaiting_map = true;
  } else {
    ours->hidden_by_us = true;
    ours->awaiting_map = false;
    ours->activate_after_picture = false;
    XWithdrawWindow(display_, x_window, screen_);
    XFlush(display_);
  }
}

bool X11Video::CoversScreen(const PixelRect& bounds) const {
  const PixelRect screen = RealScreenBounds();
  return bounds.left <= screen.left && bounds.top <= screen.top &&
         bounds.left + bounds.width >= screen.left + screen.width &&
         bounds.top + bounds.height >= screen.top + screen.height;
}

void X11Video::SetStateAtMap(Window window, OurWindow& ours) {
  // Read by the window manager when it takes the window on: a window over the whole screen
  // is a full-screen one, which a compositor puts above its own panels.
  ours.full_screen = CoversScreen(ours.bounds);
  if (ours.full_screen) {
    const Atom full_screen = atoms_[kNetWmStateFullscreen];
    XChangeProperty(display_, window, atoms_[kNetWmState], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&full_screen), 1);
  } else {
    XDeleteProperty(display_, window, atoms_[kNetWmState]);
  }
  // Shown in answer to the user's latest input to us: a window manager that prevents focus
  // stealing compares this with input the user gave elsewhere since.
  if (last_input_time_ != CurrentTime) SetUserTime(window, last_input_time_);
}

void X11Video::SetUserTime(Window window, Time time) {
  const long value = static_cast<long>(time);
  XChangeProperty(display_, window, atoms_[kNetWmUserTime], XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&value), 1);
}

void X11Video::NoteUserInput(Window window, Time time) {
  last_input_time_ = time;
  // Kept up to date as window managers ask, so that they can tell whose input came last.
  SetUserTime(window, time);
}

void X11Video::SendFullScreenState(Window window, bool full_screen) {
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = atoms_[kNetWmState];
  message.xclient.format = 32;
  message.xclient.data.l[0] = full_screen ? kStateAdd : kStateRemove;
  message.xclient.data.l[1] = static_cast<long>(atoms_[kNetWmStateFullscreen]);
  message.xclient.data.l[3] = kSourceApplication;
  XSendEvent(display_, RootWindow(display_, screen_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &message);
}

void X11Video::Activate(Window window) {
  // The menu comes forward when an activity ends or its screen changes, long after the click
  // that caused it, while the activity has had input of its own since: stamped with that old
  // click (or with none), the request is refused as focus stealing and the window is left
  // minimised, marked as wanting attention. The server's present time is the moment of the
  // cause.
  Time now = ServerTimeNow(display_, clock_window_, kServerTimeWaitMs);
  if (now == CurrentTime) now = last_input_time_;
  if (now != CurrentTime) SetUserTime(window, now);
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = atoms_[kNetActiveWindow];
  message.xclient.format = 32;
  message.xclient.data.l[0] = kSourceApplication;
  message.xclient.data.l[1] = static_cast<long>(now);
  XSendEvent(display_, RootWindow(display_, screen_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &message);
}

void X11Video::Raise(WindowId window) {
  OurWindow* ours = Find(window);
  if (ours == nullptr) return;
  const auto x_window = static_cast<Window>(window);
  XRaiseWindow(display_, x_window);
  if (ours->awaiting_map) {
    ours->activate_after_picture = true;
  } else {
    Activate(x_window);
  }
  XFlush(display_);
}

// Only sends the request. The minimized flag and the kMinimized event follow when Translate sees
// the UnmapNotify.
void X11Video::Minimize(WindowId window) {
  if (Find(window) == nullptr) return;
  XIconifyWindow(display_, static_cast<Window>(window), screen_);
  XFlush(display_);
}

void X11Video::Restore(WindowId window) {
  OurWindow* ours = Find(window);
  if (ours == nullptr) return;
  const auto x_window = static_cast<Window>(window);
  // A withdrawn window is taken on anew, with the state it asks for at map time; a minimised
  // one keeps its state.
  if (ours->hidden_by_us) SetStateAtMap(x_window, *ours);
  ours->hidden_by_us = false;
  XMapRaised(display_, x_window);
  Activate(x_window);
  XFlush(display_);
}

// Asks the server instead of reading the minimized flag, which changes only as events are
// translated. WM_STATE is tried first, then the hidden state in _NET_WM_STATE; either one is
// enough. A property that is absent or cannot be read counts as not minimised.
bool X11Video::IsMinimized(WindowId window) const {
  if (Find(window) == nullptr) return false;
  const auto x_window = static_cast<Window>(window);
  X11ErrorTrap trap(display_);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool iconic = false;
  if (XGetWindowProperty(display_, x_window, atoms_[kWmState], 0, 2, False, atoms_[kWmState], &type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr) {
    // Format 32 data comes back as longs, and the first one in WM_STATE is the state itself.
    iconic = format == 32 && count >= 1 && reinterpret_cast<long*>(data)[0] == IconicState;
  }
  if (data != nullptr) XFree(data);
  // Cleared after the first free, since the second query is skipped for an iconic window and the
  // free below would otherwise release the same block twice.
  data = nullptr;
  if (!iconic &&
      XGetWindowProperty(display_, x_window, atoms_[kNetWmState], 0, 64, False, XA_ATOM, &type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32) {
    const auto* states = reinterpret_cast<Atom*>(data);
    iconic = std::find(states, states + count, atoms_[kNetWmStateHidden]) != states + count;
  }
  if (data != nullptr) XFree(data);
  return iconic;
}

void X11Video::Present(WindowId window, const PixelView& picture,
                       std::span<const PixelRect> parts) {
  OurWindow* ours = Find(window);
  if (ours == nullptr || picture.pixels == nullptr) return;
  const auto x_window = static_cast<Window>(window);
  if (ours->awaiting_map) {
    PresentAtMap(x_window, *ours, picture, parts);
  } else if (scaling_) {
    PresentEnlarged(x_window, *ours, picture, parts);
  } else {
    PutParts(x_window, picture, parts);
  }
  XFlush(display_);
  if (ours->activate_after_picture) {
    ours->activate_after_picture = false;
    Activate(x_window);
    XFlush(display_);
  }
}

void X11Video::PresentAtMap(Window window, OurWindow& ours, const PixelView& picture,
                            std::span<const PixelRect> parts) {
  // The picture travels to the server while the window manager puts the window on the screen
  // (a picture put into a window not on the screen yet would be lost); the server then draws
  // it from its own memory.
  if (scaling_) {
    parts = PutEnlargedSource(window, ours, picture, parts);
    WaitUntilMapped(window);
    ours.awaiting_map = false;
    ShowEnlarged(window, ours, picture, parts);
    return;
  }
  const Pixmap travelling = XCreatePixmap(
      display_, window, static_cast<unsigned>(std::max(1, picture.width)),
      static_cast<unsigned>(std::max(1, picture.height)), static_cast<unsigned>(depth_));
  PutParts(travelling, picture, parts);
  WaitUntilMapped(window);
  ours.awaiting_map = false;
  for (const PixelRect& part : parts) {
    const PixelRect r = Clipped(part, picture);
    if (r.width == 0 || r.height == 0) continue;
    XCopyArea(display_, travelling, window, gc_, r.left, r.top, static_cast<unsigned>(r.width),
              static_cast<unsigned>(r.height), r.left, r.top);
  }
  XFreePixmap(display_, travelling);
}

PixelRect X11Video::OnScreen(const PixelRect& design_bounds) const {
  return scaling_ ? scaling_->WindowOnScreen(design_bounds) : design_bounds;
}

bool X11Video::ScaleScreenFrom(int design_width, int design_height) {
  if (scaling_) return true;
  if (!X11EnlargedPicture::Supported(display_, visual_)) return false;
  const PixelRect screen = ScreenBounds();
  if (screen.width <= 0 || screen.height <= 0) return false;
  scaling_.emplace(design_width, design_height, screen);
  // Windows made before are moved to their places on the enlarged screen.
  for (auto& [id, ours] : windows_) {
    const PixelRect design = ours.design_bounds;
    ours.design_bounds = {};
    SetBounds(id, design);
  }
  return true;
}

void X11Video::PresentEnlarged(Window window, OurWindow& ours, const PixelView& picture,
                               std::span<const PixelRect> parts) {
  ShowEnlarged(window, ours, picture, PutEnlargedSource(window, ours, picture, parts));
}

std::span<const PixelRect> X11Video::PutEnlargedSource(Window window, OurWindow& ours,
                                                       const PixelView& picture,
                                                       std::span<const PixelRect> parts) {
  if (ours.enlarged == nullptr || ours.enlarged->source_width() != picture.width ||
      ours.enlarged->source_height() != picture.height) {
    ours.enlarged = std::make_unique<X11EnlargedPicture>(
        display_, window, visual_, depth_, picture.width, picture.height,
        scaling_->PictureInWindow(ours.design_bounds));
    // A fresh pixmap holds nothing yet: all of the picture goes in.
    whole_picture_ = {0, 0, picture.width, picture.height};
    parts = std::span<const PixelRect>(&whole_picture_, 1);
  }
  PutParts(ours.enlarged->source(), picture, parts);
  return parts;
}

void X11Video::ShowEnlarged(Window window, const OurWindow& ours, const PixelView& picture,
                            std::span<const PixelRect> parts) {
  const PixelRect whole{0, 0, picture.width, picture.height};
  const bool painted_whole = std::any_of(parts.begin(), parts.end(), [&](const PixelRect& part) {
    return Clipped(part, picture) == whole;
  });
  if (painted_whole) FillBars(window, ours);
  for (const PixelRect& part : parts) {
    ours.enlarged->Show(scaling_->PartInWindow(ours.design_bounds, Clipped(part, picture)));
  }
}

void X11Video::FillBars(Window window, const OurWindow& ours) {
  const PixelRect picture = scaling_->PictureInWindow(ours.design_bounds);
  const int width = ours.bounds.width, height = ours.bounds.height;
  const int right = picture.left + picture.width, bottom = picture.top + picture.height;
  std::vector<XRectangle> bars;
  const auto add = [&bars](int left, int top, int right_edge, int bottom_edge) {
    if (right_edge <= left || bottom_edge <= top) return;
    bars.push_back({static_cast<short>(left), static_cast<short>(top),
                    static_cast<unsigned short>(right_edge - left),
                    static_cast<unsigned short>(bottom_edge - top)});
  };
  add(0, 0, picture.left, height);
  add(right, 0, width, height);
  add(picture.left, 0, right, picture.top);
  add(picture.left, bottom, right, height);
  if (bars.empty()) return;
  XSetForeground(display_, gc_, BlackPixel(display_, screen_));
  XFillRectangles(display_, window, gc_, bars.data(), static_cast<int>(bars.size()));
}

void X11Video::PutParts(Drawable target, const PixelView& picture,
                        std::span<const PixelRect> parts) {
  if (!same_pixel_layout_) {
    for (const PixelRect& part : parts) PutConverted(target, picture, Clipped(part, picture));
    return;
  }
  // The picture's own memory goes to the server: no copy, and nothing new to fault in.
  XImage* image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<std::uint32_t*>(picture.pixels)),
                               static_cast<unsigned>(picture.width),
                               static_cast<unsigned>(picture.height), 32, picture.width * 4);
  if (image == nullptr) return;
  image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  for (const PixelRect& part : parts) {
    const PixelRect r = Clipped(part, picture);
    if (r.width == 0 || r.height == 0) continue;
    XPutImage(display_, target, gc_, image, r.left, r.top, r.left, r.top,
              static_cast<unsigned>(r.width), static_cast<unsigned>(r.height));
  }
  image->data = nullptr;  // the picture is not ours to free
  XDestroyImage(image);
}

void X11Video::PutConverted(Drawable target, const PixelView& picture, const PixelRect& part) {
  if (part.width == 0 || part.height == 0) return;
  XImage* image =
      XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                   static_cast<unsigned>(part.width), static_cast<unsigned>(part.height), 32, 0);
  if (image == nullptr) return;
  std::vector<char> data(static_cast<size_t>(image->bytes_per_line) *
                         static_cast<size_t>(part.height));
  image->data = data.data();
  for (int y = 0; y < part.height; ++y) {
    const std::uint32_t* row =
        picture.pixels + static_cast<size_t>(part.top + y) * static_cast<size_t>(picture.width);
    for (int x = 0; x < part.width; ++x) {
      const std::uint32_t argb = row[part.left + x];
      XPutPixel(image, x, y,
                palette_ != nullptr ? palette_->PixelFor(argb, part.left + x, part.top + y)
                                    : PixelValueFor(visual_, argb));
    }
  }
  XPutImage(display_, target, gc_, image, 0, 0, part.left, part.top,
            static_cast<unsigned>(part.width), static_cast<unsigned>(part.height));
  image->data = nullptr;
  XDestroyImage(image);
}

void X11Video::SetCursor(WindowId window, CursorShape shape) {
  if (Find(window) == nullptr) return;
  auto it = cursors_.find(shape);
  XDefineCursor(display_, static_cast<Window>(window), it != cursors_.end() ? it->second : Arrow());
  XFlush(display_);
}

// A shape may be defined again. A window that already shows the old cursor keeps it until
// SetCursor is called for that window, since the server holds on to a freed cursor while it is in
// use.
void X11Video::DefineCursor(CursorShape shape, const PixelView& picture, int hot_x, int hot_y) {
  if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0) return;
  XcursorImage* image = XcursorImageCreate(picture.width, picture.height);
  if (image == nullptr) return;
  // The hot spot has to lie inside the picture, so a point beyond the edge moves to the nearest
  // pixel.
  image->xhot = static_cast<XcursorDim>(std::clamp(hot_x, 0, picture.width - 1));
  image->yhot = static_cast<XcursorDim>(std::clamp(hot_y, 0, picture.height - 1));
  const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  for (size_t i = 0; i < count; ++i) {
    // Xcursor takes colours multiplied by their alpha.
    const std::uint32_t argb = picture.pixels[i];
    const std::uint32_t alpha = argb >> 24;
    // The division rounds down. For 0x80FF4000 alpha is 128, red becomes 255 * 128 / 255 = 128 and
    // green 64 * 128 / 255 = 32, so the stored pixel is 0x80802000.
    const auto times_alpha = [alpha](std::uint32_t channel) { return channel * alpha / 255; };
    image->pixels[i] = (alpha << 24) | (times_alpha((argb >> 16) & 0xFF) << 16) |
                       (times_alpha((argb >> 8) & 0xFF) << 8) | times_alpha(argb & 0xFF);
  }
  const Cursor cursor = XcursorImageLoadCursor(display_, image);
  XcursorImageDestroy(image);
  if (cursor == 0) return;
  // The old cursor is freed only once the new one exists, so a failed load leaves the shape as it
  // was.
  if (auto it = cursors_.find(shape); it != cursors_.end()) XFreeCursor(display_, it->second);
  cursors_[shape] = cursor;
}

PixelRect X11Video::ScreenBounds() const {
  if (scaling_) return {0, 0, scaling_->design_width(), scaling_->design_height()};
  return RealScreenBounds();
}

PixelRect X11Video::RealScreenBounds() const {
  // After a display switch Xlib's own idea of the screen is out of date until told.
  if (live_screen_bounds_) {
    if (std::optional<PixelRect> live = live_screen_bounds_()) return *live;
  }
  return {0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
}

void X11Video::TranslateKeyRelease(const XKeyEvent& key) {
  XKeyEvent copy = key;
  const KeySym keysym = XLookupKeysym(&copy, 0);
  Event event;
  event.window = static_cast<WindowId>(key.window);
  event.type = EventType::kKeyUp;
  event.key = KeyOfKeysym(keysym);
  // The event's state is the one before the release.
  event.modifiers = ModifiersOfState(key.state) & ~ModifierOfKeysym(keysym);
  queued_.push_back(event);
}

void X11Video::SetDesignPosition(Event& event, const OurWindow& ours, int x, int y) const {
  if (!scaling_) {
    event.x = x;
    event.y = y;
    return;
  }
  const PixelPoint design = scaling_->ToDesign(ours.design_bounds, x, y);
  event.x = design.x;
  event.y = design.y;
}

void X11Video::TranslateKeyPress(XKeyEvent& key, const OurWindow& ours) {
  NoteUserInput(key.window, key.time);
  const WindowId window = static_cast<WindowId>(key.window);
  std::string looked_up(64, '\0');
  KeySym keysym = NoSymbol;
  std::u32string typed_characters;
  if (ours.input_context != nullptr) {
    Status status = 0;
    int length = Xutf8LookupString(ours.input_context, &key, looked_up.data(),
                                   static_cast<int>(looked_up.size()), &keysym, &status);
    if (status == XBufferOverflow) {
      looked_up.resize(static_cast<size_t>(length));
      length =
          Xutf8LookupString(ours.input_context, &key, looked_up.data(), length, &keysym, &status);
    }
    looked_up.resize(status == XLookupChars || status == XLookupBoth
                         ? static_cast<size_t>(std::max(length, 0))
                         : 0);
    typed_characters = TypedCharactersOfUtf8(looked_up);
  } else {
    // Without an input method the key gives Latin-1.
    const int length =
        XLookupString(&key, looked_up.data(), static_cast<int>(looked_up.size()), &keysym, nullptr);
    looked_up.resize(static_cast<size_t>(std::max(length, 0)));
    typed_characters = TypedCharactersOfLatin1(looked_up);
  }
  Event event;
  event.window = window;
  event.type = EventType::kKeyDown;
  // The key itself, whatever Shift or the layout's levels make of it.
  event.key = KeyOfKeysym(XLookupKeysym(&key, 0));
  event.modifiers = ModifiersOfState(key.state);
  if (event.key != Key::kNone) queued_.push_back(event);
  if (!typed_characters.empty()) {
    Event typed;
    typed.window = window;
    typed.type = EventType::kTextInput;
    typed.text = std::move(typed_characters);
    queued_.push_back(std::move(typed));
  }
}

void X11Video::TranslateClientMessage(const XClientMessageEvent& message) {
  if (message.message_type != atoms_[kWmProtocols] || message.format != 32) return;
  const auto protocol = static_cast<Atom>(message.data.l[0]);
  // The window stays open; the request is only queued, and closing it is left to whoever reads the
  // event.
  if (protocol == atoms_[kWmDeleteWindow]) {
    Event event;
    event.type = EventType::kCloseRequest;
    event.window = static_cast<WindowId>(message.window);
    queued_.push_back(event);
  } else if (protocol == atoms_[kNetWmPing]) {
    // The window manager asks whether the program still answers: it does.
    XEvent reply{};
    reply.xclient = message;
    // The answer is the same message sent back to the root window, with only the window field
    // changed.
    reply.xclient.window = RootWindow(display_, screen_);
    XSendEvent(display_, reply.xclient.window, False,
               SubstructureRedirectMask | SubstructureNotifyMask, &reply);
    XFlush(display_);
  }
}

void X11Video::Translate(XEvent& x_event) {
  // Sent to every client: the keyboard's layout or the buttons changed.
  if (x_event.type == MappingNotify) {
    XRefreshKeyboardMapping(&x_event.xmapping);
    return;
  }
  OurWindow* ours = Find(static_cast<WindowId>(x_event.xany.window));
  if (ours == nullptr) return;
  Event event;
  event.window = static_cast<WindowId>(x_event.xany.window);
  switch (x_event.type) {
    case KeyPress:
      TranslateKeyPress(x_event.xkey, *ours);
      return;
    case KeyRelease:
      TranslateKeyRelease(x_event.xkey);
      return;
    case ButtonPress:
    case ButtonRelease: {
      const XButtonEvent& button = x_event.xbutton;
      // Buttons 4 and up are the wheel's steps, which the menu does not use.
      if (button.button < Button1 || button.button > Button3) return;
      event.type = x_event.type == ButtonPress ? EventType::kMouseDown : EventType::kMouseUp;
      SetDesignPosition(event, *ours, button.x, button.y);
      event.button = static_cast<int>(button.button);
      if (x_event.type == ButtonPress) {
        NoteUserInput(button.window, button.time);
        event.clicks = clicks_.Press(event.button, button.time, button.x, button.y);
      }
      break;
    }
    case MotionNotify:
      event.type = EventType::kMouseMove;
      SetDesignPosition(event, *ours, x_event.xmotion.x, x_event.xmotion.y);
      break;
    case Expose:
      // The last of a series of exposed parts; the window is painted whole.
      if (x_event.xexpose.count != 0) return;
      event.type = EventType::kExposed;
      break;
    case ConfigureNotify: {
      const XConfigureEvent& configure = x_event.xconfigure;
      const bool resized =
          configure.width != ours->bounds.width || configure.height != ours->bounds.height;
      ours->bounds.width = configure.width;
      ours->bounds.height = configure.height;
      if (!resized) return;
      event.type = EventType::kRestored;
      break;
    }
    case UnmapNotify:
      // Unmapped without our asking: the window manager minimised it.
      if (ours->hidden_by_us || ours->minimized) return;
      ours->minimized = true;
      event.type = EventType::kMinimized;
      break;
    case MapNotify:
      ours->awaiting_map = false;
      if (!ours->minimized) return;
      ours->minimized = false;
      event.type = EventType::kRestored;
      break;
    case FocusIn:
      if (ours->input_context != nullptr) XSetICFocus(ours->input_context);
      return;
    case FocusOut:
      if (ours->input_context != nullptr) XUnsetICFocus(ours->input_context);
      return;
    case ClientMessage:
      TranslateClientMessage(x_event.xclient);
      return;
    default:
      return;
  }
  queued_.push_back(event);
}

// Events already queued are returned first, and a wake-up is looked at only when there are none.
// False means a wake-up, the end of the time or a failed sleep, and leaves the caller's event
// untouched. The limit is set once, so events that produce nothing for the program do not lengthen
// the wait.
bool X11Video::WaitEvent(Event& event, int timeout_ms) {
  const WaitLimit limit(timeout_ms);
  for (;;) {
    // Reads what the server has sent; an event the input method takes (a dead key waiting for
    // its letter) is its own business.
    while (queued_.empty() && XPending(display_) > 0) {
      XEvent x_event;
      XNextEvent(display_, &x_event);
      if (XFilterEvent(&x_event, None)) continue;
      Translate(x_event);
    }
    if (!queued_.empty()) {
      event = std::move(queued_.front());
      queued_.pop_front();
      return true;
    }
    if (wake_up_.TakeWake() || limit.over()) return false;
    // Sleeping is right only after XPending found nothing: events Xlib has already read into
    // memory would not make the connection readable. XPending also sends requests still waiting in
    // the output buffer.
    if (!wake_up_.Sleep(ConnectionNumber(display_), limit.left_ms())) return false;
  }
}

void X11Video::Wake() {
  // Makes no Xlib call; WaitEvent notices the wake-up through TakeWake.
  wake_up_.Wake();
}

}  // namespace vonkel::platform
