/*
 * Simulates windows, input and time for code that runs an event loop. The builder methods append
 * steps to one script, and each WaitEvent call handles at most the front step: it delivers an
 * event, advances the clock, runs a check or drops a step that has no target. Windows live in a
 * map by id, while a separate list holds their stacking order, which decides who gets pointer and
 * key events and how Screen paints. Both must hold the same ids, because the lookups throw on an
 * id without a record.
 */
#include "support/doubles/headless_video.h"

#include <algorithm>
#include <utility>

#include "platform/utf8_text.h"

namespace vonkel::platform {

HeadlessVideo::HeadlessVideo(VirtualClock& clock, PixelRect screen)
    : clock_(clock), screen_(screen) {}

HeadlessVideo& HeadlessVideo::MoveTo(int x, int y) {
  Step step;
  step.kind = Step::Kind::kPointer;
  step.event.type = EventType::kMouseMove;
  step.event.x = x;
  step.event.y = y;
  script_.push_back(step);
  return *this;
}

HeadlessVideo& HeadlessVideo::Press(int x, int y, int clicks) {
  Step step;
  step.kind = Step::Kind::kPointer;
  step.event.type = EventType::kMouseDown;
  step.event.x = x;
  step.event.y = y;
  step.event.clicks = clicks;
  script_.push_back(step);
  return *this;
}

HeadlessVideo& HeadlessVideo::Release(int x, int y) {
  Step step;
  step.kind = Step::Kind::kPointer;
  step.event.type = EventType::kMouseUp;
  step.event.x = x;
  step.event.y = y;
  script_.push_back(step);
  return *this;
}

HeadlessVideo& HeadlessVideo::Click(int x, int y) {
  return MoveTo(x, y).Press(x, y).Release(x, y);
}

HeadlessVideo& HeadlessVideo::DoubleClick(int x, int y) {
  // Only the second press carries a click count of 2; the first goes out as an ordinary single
  // press.
  return MoveTo(x, y).Press(x, y).Release(x, y).Press(x, y, 2).Release(x, y);
}

HeadlessVideo& HeadlessVideo::Key(platform::Key key, unsigned modifiers) {
  Step step;
  step.kind = Step::Kind::kEvent;
  step.event.type = EventType::kKeyDown;
  step.event.key = key;
  step.event.modifiers = modifiers;
  script_.push_back(step);
  return *this;
}

HeadlessVideo& HeadlessVideo::KeyUp(platform::Key key, unsigned modifiers) {
  Step step;
  step.kind = Step::Kind::kEvent;
  step.event.type = EventType::kKeyUp;
  step.event.key = key;
  step.event.modifiers = modifiers;
  script_.push_back(step);
  return *this;
}

HeadlessVideo& HeadlessVideo::Type(std::u32string characters) {
  Step step;
  step.kind = Step::Kind::kEvent;
  step.event.type = EventType::kTextInput;
  step.event.text = std::move(characters);
  script_.push_back(step);
  return *this;
}

HeadlessVideo& HeadlessVideo::Type(std::string_view utf8) {
  return Type(CodePointsOfUtf8(utf8));
}

HeadlessVideo& HeadlessVideo::Wait(int ms) {
  Step step;
  step.kind = Step::Kind::kWait;
  step.remaining_ms = ms;
  script_.push_back(std::move(step));
  return *this;
}

HeadlessVideo& HeadlessVideo::CloseWindowTitled(const std::string& title) {
  Step step;
  step.kind = Step::Kind::kCloseTitled;
  step.title = title;
  script_.push_back(std::move(step));
  return *this;
}

HeadlessVideo& HeadlessVideo::CloseTopWindow() {
  Step step;
  step.kind = Step::Kind::kCloseTop;
  script_.push_back(std::move(step));
  return *this;
}

HeadlessVideo& HeadlessVideo::Then(std::function<void()> check) {
  Step step;
  step.kind = Step::Kind::kCall;
  step.call = std::move(check);
  script_.push_back(std::move(step));
  return *this;
}

bool HeadlessVideo::ScaleScreenFrom(int design_width, int design_height) {
  if (!can_scale) return false;
  // The previous screen is kept before it is overwritten: 800 by 600 scaled from 640 by 480 leaves
  // scaled_to at 800 by 600 and the screen at 640 by 480.
  scaled_to_ = screen_;
  screen_ = {0, 0, design_width, design_height};
  return true;
}

WindowId HeadlessVideo::WindowAt(int x, int y) const {
  // Walks from the top of the stack down, so the first hit is the window that covers the others.
  for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
    const Window& w = windows_.at(*it);
    if (!w.visible || w.minimized) continue;
    // Right and bottom edges are exclusive: a window with left 10 and width 100 covers x from 10
    // to 109.
    if (x >= w.bounds.left && x < w.bounds.left + w.bounds.width && y >= w.bounds.top &&
        y < w.bounds.top + w.bounds.height) {
      return *it;
    }
  }
  // Ids start at 1, so 0 can stand for no window.
  return 0;
}

WindowId HeadlessVideo::TopVisible() const {
  for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
    const Window& w = windows_.at(*it);
    if (w.visible && !w.minimized) return *it;
  }
  return 0;
}

const HeadlessVideo::Window* HeadlessVideo::TopWindow() const {
  const WindowId id = TopVisible();
  return id == 0 ? nullptr : &windows_.at(id);
}

const HeadlessVideo::Window* HeadlessVideo::FindWindow(const std::string& title) const {
  // Hidden and minimized windows are found too; when titles repeat, the one highest in the stack
  // wins.
  for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
    if (windows_.at(*it).title == title) return &windows_.at(*it);
  }
  return nullptr;
}

std::vector<std::uint32_t> HeadlessVideo::Screen() const {
  std::vector<std::uint32_t> screen(static_cast<size_t>(screen_.width) * screen_.height,
                                    0xFF000000u);
  // Painted bottom to top, so higher windows overwrite lower ones.
  for (WindowId id : stacking_) {
    const Window& w = windows_.at(id);
    if (!w.visible || w.minimized) continue;
    for (int y = 0; y < w.bounds.height; ++y) {
      const int sy = w.bounds.top + y;
      // Windows may hang over the screen's edges; without these checks the index would leave the
      // buffer or wrap into a neighbouring row.
      if (sy < 0 || sy >= screen_.height) continue;
      for (int x = 0; x < w.bounds.width; ++x) {
        const int sx = w.bounds.left + x;
        if (sx < 0 || sx >= screen_.width) continue;
        screen[static_cast<size_t>(sy) * screen_.width + sx] =
            w.pixels[static_cast<size_t>(y) * w.bounds.width + x];
      }
    }
  }
  return screen;
}

WindowId HeadlessVideo::CreateWindow(const std::string& title, const PixelRect& bounds) {
  const WindowId id = next_id_++;
  Window w;
  w.title = title;
  w.bounds = bounds;
  w.pixels.assign(static_cast<size_t>(bounds.width) * bounds.height, 0xFF000000u);
  windows_[id] = std::move(w);
  // A new window goes on top of the stack but starts hidden, so it gets no input until Show.
  stacking_.push_back(id);
  return id;
}

void HeadlessVideo::DestroyWindow(WindowId window) {
  windows_.erase(window);
  std::erase(stacking_, window);
}

void HeadlessVideo::SetBounds(WindowId window, const PixelRect& bounds) {
  Window& w = windows_.at(window);
  // The buffer must hold exactly width times height pixels, so a new size starts over in black,
  // while a mere move keeps the picture.
  if (w.bounds.width != bounds.width || w.bounds.height != bounds.height) {
    w.pixels.assign(static_cast<size_t>(bounds.width) * bounds.height, 0xFF000000u);
  }
  w.bounds = bounds;
}

void HeadlessVideo::SetTitle(WindowId window, const std::string& title) {
  windows_.at(window).title = title;
}

void HeadlessVideo::Show(WindowId window, bool visible) {
  windows_.at(window).visible = visible;
}

void HeadlessVideo::Raise(WindowId window) {
  // Removed first so that the id stands in the stack only once.
  std::erase(stacking_, window);
  stacking_.push_back(window);
}

void HeadlessVideo::Minimize(WindowId window) {
  windows_.at(window).minimized = true;
}

void HeadlessVideo::Restore(WindowId window) {
  windows_.at(window).minimized = false;
}

bool HeadlessVideo::IsMinimized(WindowId window) const {
  auto it = windows_.find(window);
  return it != windows_.end() && it->second.minimized;
}

void HeadlessVideo::Present(WindowId window, const PixelView& picture,
                            std::span<const PixelRect> parts) {
  Window& w = windows_.at(window);
  // Counts calls, not parts, so a call with an empty list of parts counts as well.
  ++w.presents;
  for (const PixelRect& part : parts) {
    for (int y = part.top; y < part.top + part.height; ++y) {
      // Each part is clipped to both the picture and the window, which may differ in size; for the
      // same reason each buffer is indexed with its own width below.
      if (y < 0 || y >= picture.height || y >= w.bounds.height) continue;
      for (int x = part.left; x < part.left + part.width; ++x) {
        if (x < 0 || x >= picture.width || x >= w.bounds.width) continue;
        w.pixels[static_cast<size_t>(y) * w.bounds.width + x] =
            picture.pixels[static_cast<size_t>(y) * picture.width + x];
      }
    }
  }
}

void HeadlessVideo::SetCursor(WindowId window, CursorShape shape) {
  windows_.at(window).cursor = shape;
}

bool HeadlessVideo::WaitEvent(Event& event, int timeout_ms) {
  // Each kind of step returns, so one call never consumes more than one step.
  while (!script_.empty()) {
    Step& step = script_.front();
    switch (step.kind) {
      case Step::Kind::kWait:
        // With 100 ms left and a timeout of 30, the clock moves 30 and 70 stay in the script for
        // later calls. A timeout of 100 or more, or a negative one, uses up the step and moves the
        // clock only by what was left. A timeout of 0 makes no progress on a wait that has time
        // left.
        if (timeout_ms >= 0 && timeout_ms < step.remaining_ms) {
          clock_.Advance(timeout_ms);
          step.remaining_ms -= timeout_ms;
          return false;
        }
        clock_.Advance(step.remaining_ms);
        script_.pop_front();
        return false;
      case Step::Kind::kCall: {
        // Moved out and popped before the call, because the check may enter a nested loop that
        // reads this script; otherwise that loop would meet the same step again.
        auto call = std::move(step.call);
        script_.pop_front();
        call();
        return false;
      }
      case Step::Kind::kCloseTitled:
      case Step::Kind::kCloseTop: {
        WindowId id = 0;
        if (step.kind == Step::Kind::kCloseTop) {
          id = TopVisible();
        } else {
          // Ids are visited in rising order, so among visible windows with the same title the
          // newest is closed. A minimized window matches as well.
          for (const auto& [wid, w] : windows_) {
            if (w.title == step.title && w.visible) id = wid;
          }
        }
        script_.pop_front();
        if (id == 0) return false;
        event = {};
        event.type = EventType::kCloseRequest;
        event.window = id;
        return true;
      }
      case Step::Kind::kPointer: {
        // Copied before the pop, which destroys the step that the reference points to.
        event = step.event;
        script_.pop_front();
        // A release goes to the window the button went down in, as with a pointer grab.
        WindowId id = WindowAt(event.x, event.y);
        // Pressing in one window and releasing over another sends the release to the first. A
        // press on empty screen stores 0, so its release goes to whatever lies under the pointer.
        if (event.type == EventType::kMouseUp && pressed_window_ != 0) id = pressed_window_;
        if (event.type == EventType::kMouseDown) pressed_window_ = id;
        if (event.type == EventType::kMouseUp) pressed_window_ = 0;
        if (id == 0) return false;
        const Window& w = windows_.at(id);
        event.window = id;
        // From screen to window coordinates: a click at 110, 70 in a window placed at 100, 50
        // arrives as 10, 20. After a drag outside the window the result can be negative.
        event.x -= w.bounds.left;
        event.y -= w.bounds.top;
        return true;
      }
      case Step::Kind::kEvent: {
        event = step.event;
        script_.pop_front();
        event.window = TopVisible();
        // With no window showing, the key or text is used up and lost, not kept for a later
        // window.
        return event.window != 0;
      }
    }
  }
  // A zero timeout is a mere poll and may find nothing; a longer wait could never be answered by
  // an empty script, so it ends the run by throwing.
  if (timeout_ms == 0) return false;
  throw ScriptFinished{};
}

}  // namespace vonkel::platform
