#include "platform/win32/win32_video.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/screen_scaling.h"
#include "platform/win32/win32_cursor.h"
#include "platform/win32/win32_error_text.h"
#include "platform/win32/win32_typed_characters.h"
#include "platform/win32/windows_headers.h"

namespace vonkel::platform {

struct Win32Video::Impl {
  struct Window {
    Impl* impl = nullptr;
    WindowId id = 0;
    HWND hwnd = nullptr;
    // The last picture presented, 0xAARRGGBB: in memory B, G, R, A, which a 32-bit BI_RGB DIB
    // reads as it stands.
    std::vector<std::uint32_t> picture;
    int width = 0;
    int height = 0;
    CursorShape cursor = CursorShape::kArrow;
    bool minimized = false;
    // As the window layer placed it; on the screen it is enlarged while the screen is scaled.
    PixelRect design_bounds;
    Utf16CharacterJoiner typed_characters;
  };

  explicit Impl(Win32Video& owner) : owner(owner) {}

  Window* Find(WindowId id) const {
    auto it = windows.find(id);
    return it == windows.end() ? nullptr : it->second.get();
  }
  void Queue(Event event) { queue.push_back(std::move(event)); }
  bool TakeQueued(Event& event) {
    if (queue.empty()) return false;
    event = std::move(queue.front());
    queue.pop_front();
    return true;
  }
  void Pump();
  LRESULT Handle(Window& window, UINT message, WPARAM wparam, LPARAM lparam);
  void QueuePointer(Window& window, EventType type, int button, int clicks, LPARAM lparam);
  void Paint(Window& window);
  void Blit(HDC dc, const Window& window, const PixelRect& area) const;
  PixelRect OnScreen(const PixelRect& design_bounds) const {
    return scaling ? scaling->WindowOnScreen(design_bounds) : design_bounds;
  }
  HCURSOR CursorFor(CursorShape shape) const;

  Win32Video& owner;
  HINSTANCE instance = nullptr;
  HANDLE wake = nullptr;
  std::map<WindowId, std::unique_ptr<Window>> windows;
  WindowId next_id = 1;
  std::deque<Event> queue;
  std::map<CursorShape, HCURSOR> cursors;
  // Set once the design screen is shown enlarged on a larger real screen.
  std::optional<ScreenScaling> scaling;
};

namespace {

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* window =
      reinterpret_cast<Win32Video::Impl::Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  if (window == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  window->hwnd = hwnd;
  return window->impl->Handle(*window, message, wparam, lparam);
}

// The program's key for a virtual key; Key::kNone for a key the program does not look at.
Key KeyOf(WPARAM virtual_key) {
  switch (virtual_key) {
    case VK_BACK:
      return Key::kBackspace;
    case VK_TAB:
      return Key::kTab;
    case VK_RETURN:
      return Key::kEnter;
    case VK_ESCAPE:
      return Key::kEscape;
    case VK_SPACE:
      return Key::kSpace;
    case VK_LEFT:
      return Key::kLeft;
    case VK_RIGHT:
      return Key::kRight;
    case VK_DELETE:
      return Key::kDelete;
    case VK_F4:
      return Key::kF4;
    default:
      // The virtual keys of letters and digits are their upper-case ASCII characters.
      if ((virtual_key >= 'A' && virtual_key <= 'Z') ||
          (virtual_key >= '0' && virtual_key <= '9')) {
        return KeyOfCharacter(static_cast<char32_t>(virtual_key));
      }
      return Key::kNone;
  }
}

// GetKeyState sets the high bit, making the result negative, while a key is down. It answers for
// the moment of the message being handled, so a modifier let go since then still counts.
unsigned CurrentModifiers() {
  unsigned modifiers = 0;
  if (GetKeyState(VK_SHIFT) < 0) modifiers |= kModShift;
  if (GetKeyState(VK_CONTROL) < 0) modifiers |= kModCtrl;
  if (GetKeyState(VK_MENU) < 0) modifiers |= kModAlt;
  return modifiers;
}

// Copies the rows `area` of `window`'s picture to `dc` at the same place. The DIB handed over
// starts at the area's first row and is exactly as high as the area, so the source rectangle
// is the same whichever corner the system counts rows from.
void BlitAtSize(HDC dc, const Win32Video::Impl::Window& window, const PixelRect& area) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = window.width;
  info.bmiHeader.biHeight = -area.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const std::uint32_t* rows =
      window.picture.data() + static_cast<size_t>(area.top) * static_cast<size_t>(window.width);
  StretchDIBits(dc, area.left, area.top, area.width, area.height, area.left, 0, area.width,
                area.height, rows, &info, DIB_RGB_COLORS, SRCCOPY);
}

// `part` cut to the picture; width or height 0 when nothing of it lies inside.
PixelRect ClipToPicture(const PixelRect& part, int width, int height) {
  const int left = std::clamp(part.left, 0, width);
  const int top = std::clamp(part.top, 0, height);
  const int right = std::clamp(part.left + part.width, left, width);
  const int bottom = std::clamp(part.top + part.height, top, height);
  return {left, top, right - left, bottom - top};
}

// Copies the rows `area` of the picture enlarged to `target` (window coordinates), smoothed.
void BlitEnlarged(HDC dc, const Win32Video::Impl::Window& window, const PixelRect& area,
                  const PixelRect& target) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = window.width;
  info.bmiHeader.biHeight = -area.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const std::uint32_t* rows =
      window.picture.data() + static_cast<size_t>(area.top) * static_cast<size_t>(window.width);
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);  // as HALFTONE requires
  StretchDIBits(dc, target.left, target.top, target.width, target.height, area.left, 0, area.width,
                area.height, rows, &info, DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace

void Win32Video::Impl::Blit(HDC dc, const Window& window, const PixelRect& area) const {
  if (!scaling) {
    BlitAtSize(dc, window, area);
    return;
  }
  // The part's own pixels, enlarged onto exactly the window pixels that show them.
  const PixelRect picture = scaling->PictureInWindow(window.design_bounds);
  const auto across = [&](int x) {
    return picture.left +
           static_cast<int>(static_cast<long long>(x) * picture.width / std::max(1, window.width));
  };
  const auto down = [&](int y) {
    return picture.top + static_cast<int>(static_cast<long long>(y) * picture.height /
                                          std::max(1, window.height));
  };
  const int left = across(area.left), top = down(area.top);
  BlitEnlarged(
      dc, window, area,
      {left, top, across(area.left + area.width) - left, down(area.top + area.height) - top});
}

void Win32Video::Impl::Pump() {
  MSG message;
  // The wide calls: a typed character reaches our windows as UTF-16, never through the ANSI
  // code page.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // Hot key presses arrive here as thread messages with no window: held, and dropped.
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void Win32Video::Impl::QueuePointer(Window& window, EventType type, int button, int clicks,
                                    LPARAM lparam) {
  Event event;
  event.type = type;
  event.window = window.id;
  // Signed: a captured pointer left of or above the window gives negative coordinates.
  event.x = static_cast<short>(LOWORD(lparam));
  event.y = static_cast<short>(HIWORD(lparam));
  if (scaling) {
    const PixelPoint design = scaling->ToDesign(window.design_bounds, event.x, event.y);
    event.x = design.x;
    event.y = design.y;
  }
  event.button = button;
  event.clicks = clicks;
  Queue(std::move(event));
}

HCURSOR Win32Video::Impl::CursorFor(CursorShape shape) const {
  auto it = cursors.find(shape);
  if (it != cursors.end()) return it->second;
  return LoadCursorA(nullptr, shape == CursorShape::kHand ? IDC_HAND : IDC_ARROW);
}

void Win32Video::Impl::Paint(Window& window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window.hwnd, &paint);
  RECT client;
  GetClientRect(window.hwnd, &client);
  if (window.picture.empty()) {
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Nothing presented yet: the window layer paints it.
    Event exposed;
    exposed.type = EventType::kExposed;
    exposed.window = window.id;
    Queue(std::move(exposed));
  } else {
    Blit(dc, window, {0, 0, window.width, window.height});
    // Whatever of the window the picture does not cover stays black: the bars beside an
    // enlarged picture, or what lies right of and below one at its own size.
    PixelRect shown{0, 0, window.width, window.height};
    if (scaling) shown = scaling->PictureInWindow(window.design_bounds);
    const LONG shown_right = shown.left + shown.width, shown_bottom = shown.top + shown.height;
    RECT left{0, 0, shown.left, client.bottom};
    RECT above{shown.left, 0, shown_right, shown.top};
    if (left.left < left.right)
      FillRect(dc, &left, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (above.top < above.bottom)
      FillRect(dc, &above, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT right{shown_right, 0, client.right, client.bottom};
    RECT below{shown.left, shown_bottom, std::min<LONG>(shown_right, client.right), client.bottom};
    if (right.left < right.right)
      FillRect(dc, &right, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (below.top < below.bottom)
      FillRect(dc, &below, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  EndPaint(window.hwnd, &paint);
}

LRESULT Win32Video::Impl::Handle(Window& window, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = window.hwnd;
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_MOUSEMOVE:
      QueuePointer(window, EventType::kMouseMove, 1, 1, lparam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: {
      const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
      const bool right = message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK;
      const bool double_click =
          message == WM_LBUTTONDBLCLK || message == WM_MBUTTONDBLCLK || message == WM_RBUTTONDBLCLK;
      // The release must reach this window even when the pointer has left it.
      SetCapture(hwnd);
      QueuePointer(window, EventType::kMouseDown,
                   left    ? 1
                   : right ? 3
                           : 2,
                   double_click ? 2 : 1, lparam);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP: {
      const int button = message == WM_LBUTTONUP ? 1 : message == WM_RBUTTONUP ? 3 : 2;
      if ((wparam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) == 0) ReleaseCapture();
      QueuePointer(window, EventType::kMouseUp, button, 1, lparam);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      if (const Key key = KeyOf(wparam); key != Key::kNone) {
        Event event;
        event.type = EventType::kKeyDown;
        event.window = window.id;
        event.key = key;
        event.modifiers = CurrentModifiers();
        Queue(std::move(event));
      }
      // Alt+F4 becomes a close request the system's way.
      if (message == WM_SYSKEYDOWN) return DefWindowProcW(hwnd, message, wparam, lparam);
      return 0;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      Event event;
      event.type = EventType::kKeyUp;
      event.window = window.id;
      event.key = KeyOf(wparam);
      // The key state already counts this key as up.
      event.modifiers = CurrentModifiers();
      Queue(std::move(event));
      if (message == WM_SYSKEYUP) return DefWindowProcW(hwnd, message, wparam, lparam);
      return 0;
    }
    case WM_CHAR: {
      // The window is a Unicode one: the message holds one UTF-16 code unit.
      const std::optional<char32_t> character =
          window.typed_characters.Take(static_cast<char16_t>(wparam & 0xFFFF));
      if (!character) return 0;
      Event event;
      event.type = EventType::kTextInput;
      event.window = window.id;
      event.text = std::u32string(1, *character);
      Queue(std::move(event));
      return 0;
    }
    case WM_SYSCHAR:
      return 0;  // no beep for Alt+letter: the window has no menu
    case WM_SYSCOMMAND:
      // Alt or F10 alone would enter the (absent) menu and swallow the next key.
      if ((wparam & 0xFFF0) == SC_KEYMENU) return 0;
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_CLOSE: {
      Event event;
      event.type = EventType::kCloseRequest;
      event.window = window.id;
      Queue(std::move(event));
      return 0;  // the window layer decides
    }
    case WM_SIZE: {
      Event event;
      event.window = window.id;
      if (wparam == SIZE_MINIMIZED && !window.minimized) {
        window.minimized = true;
        event.type = EventType::kMinimized;
        Queue(std::move(event));
      } else if (wparam != SIZE_MINIMIZED && window.minimized) {
        window.minimized = false;
        event.type = EventType::kRestored;
        Queue(std::move(event));
      }
      return 0;
    }
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT) {
        ::SetCursor(CursorFor(window.cursor));
        return TRUE;
      }
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_QUERYENDSESSION:
      if (owner.on_session_end) owner.on_session_end(false);
      return TRUE;
    case WM_ENDSESSION:
      if (wparam != 0 && owner.on_session_end) owner.on_session_end(true);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

Win32Video::Win32Video() : impl_(std::make_unique<Impl>(*this)) {
  // The pictures are drawn for real pixels: no scaling by the system's text size setting.
  SetProcessDPIAware();
  impl_->instance = GetModuleHandleA(nullptr);
  // Registered wide, so that the windows are Unicode ones.
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_DBLCLKS;
  window_class.lpfnWndProc = WindowProcedure;
  window_class.hInstance = impl_->instance;
  window_class.hCursor = nullptr;  // WM_SETCURSOR chooses
  window_class.hbrBackground = nullptr;
  window_class.lpszClassName = kWin32WideWindowClassName;
  if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw std::runtime_error("Cannot register the window class: " + Win32ErrorText(GetLastError()));
  }
  impl_->wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (impl_->wake == nullptr) {
    throw std::runtime_error("Cannot make the wake event: " + Win32ErrorText(GetLastError()));
  }
}

Win32Video::~Win32Video() {
  // Destroying a window sends it messages that still reach its record and this Impl, so the map is
  // cleared only after the loop. It must run on the thread that made the windows, as DestroyWindow
  // fails on another.
  for (auto& [id, window] : impl_->windows) ::DestroyWindow(window->hwnd);
  impl_->windows.clear();
  for (auto& [shape, cursor] : impl_->cursors) DestroyCursor(cursor);
  CloseHandle(impl_->wake);
}

WindowId Win32Video::CreateWindow(const std::string& title, const PixelRect& design_bounds) {
  auto window = std::make_unique<Impl::Window>();
  window->impl = impl_.get();
  window->id = impl_->next_id++;
  window->design_bounds = design_bounds;
  const PixelRect bounds = impl_->OnScreen(design_bounds);
  // A system menu and a minimise box give the taskbar button its usual restore and close.
  HWND hwnd = CreateWindowExA(
      0, kWin32WindowClassName, title.c_str(), WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, bounds.left,
      bounds.top, bounds.width, bounds.height, nullptr, nullptr, impl_->instance, window.get());
  if (hwnd == nullptr) {
    // Without a desktop to show windows on, the system may give no reason at all.
    const DWORD error = GetLastError();
    throw std::runtime_error(error != 0 ? "Cannot create a window: " + Win32ErrorText(error)
                                        : std::string("Cannot create a window: no desktop"));
  }
  window->hwnd = hwnd;
  const WindowId id = window->id;
  impl_->windows[id] = std::move(window);
  return id;
}

void Win32Video::DestroyWindow(WindowId window) {
  // The system's window goes first, as its closing messages still use the record erased next.
  // Events already queued for it stay in the queue.
  if (Impl::Window* w = impl_->Find(window)) ::DestroyWindow(w->hwnd);
  impl_->windows.erase(window);
}

void Win32Video::SetBounds(WindowId window, const PixelRect& design_bounds) {
  if (Impl::Window* w = impl_->Find(window)) {
    w->design_bounds = design_bounds;
    const PixelRect bounds = impl_->OnScreen(design_bounds);
    SetWindowPos(w->hwnd, nullptr, bounds.left, bounds.top, bounds.width, bounds.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Win32Video::SetTitle(WindowId window, const std::string& title) {
  if (Impl::Window* w = impl_->Find(window)) SetWindowTextA(w->hwnd, title.c_str());
}

void Win32Video::Show(WindowId window, bool visible) {
  if (Impl::Window* w = impl_->Find(window)) ShowWindow(w->hwnd, visible ? SW_SHOW : SW_HIDE);
}

void Win32Video::Raise(WindowId window) {
  if (Impl::Window* w = impl_->Find(window)) {
    BringWindowToTop(w->hwnd);
    SetForegroundWindow(w->hwnd);
  }
}

void Win32Video::Minimize(WindowId window) {
  if (Impl::Window* w = impl_->Find(window)) ShowWindow(w->hwnd, SW_MINIMIZE);
}

void Win32Video::Restore(WindowId window) {
  if (Impl::Window* w = impl_->Find(window)) {
    ShowWindow(w->hwnd, SW_RESTORE);
    SetForegroundWindow(w->hwnd);
  }
}

bool Win32Video::IsMinimized(WindowId window) const {
  const Impl::Window* w = impl_->Find(window);
  // Asks the system instead of the `minimized` flag, which follows only when WM_SIZE is handled.
  return w != nullptr && IsIconic(w->hwnd);
}

void Win32Video::Present(WindowId window, const PixelView& picture,
                         std::span<const PixelRect> parts) {
  Impl::Window* w = impl_->Find(window);
  if (w == nullptr || picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0) {
    return;
  }
  const size_t stride = static_cast<size_t>(picture.width);
  const bool resized = w->width != picture.width || w->height != picture.height;
  std::vector<PixelRect> areas;
  if (resized) {
    w->picture.assign(picture.pixels,
                      picture.pixels + stride * static_cast<size_t>(picture.height));
    w->width = picture.width;
    w->height = picture.height;
    areas.push_back({0, 0, picture.width, picture.height});
  } else {
    for (const PixelRect& part : parts) {
      const PixelRect area = ClipToPicture(part, picture.width, picture.height);
      if (area.width == 0 || area.height == 0) continue;
      for (int row = area.top; row < area.top + area.height; ++row) {
        const size_t start = static_cast<size_t>(row) * stride + static_cast<size_t>(area.left);
        std::copy_n(picture.pixels + start, area.width, w->picture.begin() + start);
      }
      areas.push_back(area);
    }
  }
  HDC dc = GetDC(w->hwnd);
  for (const PixelRect& area : areas) impl_->Blit(dc, *w, area);
  ReleaseDC(w->hwnd, dc);
}

void Win32Video::SetCursor(WindowId window, CursorShape shape) {
  Impl::Window* w = impl_->Find(window);
  if (w == nullptr) return;
  w->cursor = shape;
  POINT pointer;
  // WM_SETCURSOR comes only when the mouse moves, so a resting pointer over this window is changed
  // at once.
  if (GetCursorPos(&pointer) && WindowFromPoint(pointer) == w->hwnd) {
    ::SetCursor(impl_->CursorFor(shape));
  }
}

void Win32Video::DefineCursor(CursorShape shape, const PixelView& picture, int hot_x, int hot_y) {
  auto cursor = static_cast<HCURSOR>(CreateCursorFromPicture(picture, hot_x, hot_y));
  // On failure the shape keeps the cursor it had.
  if (cursor == nullptr) return;
  if (auto it = impl_->cursors.find(shape); it != impl_->cursors.end()) {
    // The old cursor must not be on screen when it is destroyed, so the new one is put up first.
    if (GetCursor() == it->second) ::SetCursor(cursor);
    DestroyCursor(it->second);
  }
  impl_->cursors[shape] = cursor;
}

PixelRect Win32Video::ScreenBounds() const {
  if (impl_->scaling)
    return {0, 0, impl_->scaling->design_width(), impl_->scaling->design_height()};
  return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

bool Win32Video::ScaleScreenFrom(int design_width, int design_height) {
  if (impl_->scaling) return true;
  const PixelRect screen = ScreenBounds();
  if (screen.width <= 0 || screen.height <= 0) return false;
  impl_->scaling.emplace(design_width, design_height, screen);
  for (auto& [id, window] : impl_->windows) SetBounds(id, window->design_bounds);
  return true;
}

// Returns false on a Wake, on the timeout, and also early when the messages handled gave no event,
// so a false result does not prove that `timeout_ms` has passed. A negative timeout waits without
// limit.
bool Win32Video::WaitEvent(Event& event, int timeout_ms) {
  if (impl_->TakeQueued(event)) return true;
  impl_->Pump();
  if (impl_->TakeQueued(event)) return true;
  const DWORD timeout = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
  // MWMO_INPUTAVAILABLE: messages that arrived before the wait also end it.
  const DWORD woke =
      MsgWaitForMultipleObjectsEx(1, &impl_->wake, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  // With one handle, WAIT_OBJECT_0 is the wake event and the next value means messages. If both
  // are ready the wake event wins, and the messages stay for the next call.
  if (woke != WAIT_OBJECT_0 + 1) return false;  // woken, or the time ran out
  impl_->Pump();
  return impl_->TakeQueued(event);
}

void Win32Video::Wake() {
  SetEvent(impl_->wake);
}

void* Win32Video::NativeWindow(WindowId window) const {
  const Impl::Window* w = impl_->Find(window);
  return w == nullptr ? nullptr : w->hwnd;
}

}  // namespace vonkel::platform
