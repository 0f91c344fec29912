/*
 * Keeps a window's controls in one canvas and sends only the changed rectangles to the screen.
 * Changes gather in a list of dirty areas until PaintDirty redraws them and presents them
 * together. The platform window is made on first need, so code here tests for a zero window id
 * before touching it. Pointer input goes to the control under the pointer or, while button 1 is
 * held, to the control it went down on.
 */
#include "ui/form.h"

#include <algorithm>

#include "ui/application.h"

namespace vonkel::ui {

namespace {
platform::PixelRect ToPixelRect(const Rect& r) {
  return {r.left, r.top, r.width, r.height};
}
// A 17th separate area makes InvalidateArea replace the whole list with one rectangle around them
// all.
constexpr size_t kMaxDirtyAreas = 16;
}  // namespace

Form::Form(Application& app, std::string name) : Control(nullptr, std::move(name)), app_(app) {
  app_.RegisterForm(this);
}

Form::~Form() {
  app_.UnregisterForm(this);
  if (window_ != 0) app_.video().DestroyWindow(window_);
}

void Form::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  if (window_ != 0) app_.video().SetTitle(window_, caption_);
}

void Form::EnsureWindow() {
  if (window_ != 0) return;
  Rect b = bounds();
  if (centre_on_first_show) {
    const platform::PixelRect screen = app_.video().ScreenBounds();
    // A form 800 wide on a screen 1920 wide gets left = 560; one wider than the screen gets 0
    // instead of a negative left. The bounds are stored before the window is created, so it opens
    // in its centred place.
    b.left = std::max(0, (screen.width - b.width) / 2);
    b.top = std::max(0, (screen.height - b.height) / 2);
    SetBounds(b);
  }
  window_ = app_.video().CreateWindow(caption_, ToPixelRect(b));
}

void Form::Show() {
  EnsureWindow();
  const bool first = !ever_shown_;
  ever_shown_ = true;
  SetVisible(true);
  app_.video().SetBounds(window_, ToPixelRect(bounds()));
  app_.video().Show(window_, true);
  app_.video().Raise(window_);
  InvalidateAll();
  app_.FormShown(this);
  // The first picture goes out before the activation handler runs, which may take a while
  // (opening the music, say): the window never shows up empty.
  PaintDirty();
  // Runs on the first showing only; hiding and showing the form again does not activate it again.
  if (first && !activated_) {
    activated_ = true;
    if (on_activate) app_.Invoke(on_activate);
  }
}

void Form::Hide() {
  SetVisible(false);
  if (window_ != 0) app_.video().Show(window_, false);
  // Runs the hovered control's leave handler, then drops the held control, so a release after
  // hiding makes no click.
  SetHovered(nullptr);
  pressed_ = nullptr;
}

// A modal form is not hidden here: setting a result ends the loop in ShowModal, which hides it. A
// result already chosen is kept.
void Form::Close() {
  if (modal_depth_ > 0) {
    if (!modal_result_) modal_result_ = ModalResult::kCancel;
    return;
  }
  if (app_.main_form() == this) {
    app_.Terminate();
    return;
  }
  Hide();
}

void Form::Minimize() {
  EnsureWindow();
  app_.video().Minimize(window_);
}

void Form::Restore() {
  EnsureWindow();
  app_.video().Restore(window_);
  InvalidateAll();
}

bool Form::minimized() const {
  return window_ != 0 && app_.video().IsMinimized(window_);
}

ModalResult Form::ShowModal() {
  // A result left from an earlier showing would end the loop below at once.
  modal_result_.reset();
  ++modal_depth_;
  app_.PushModal(this);
  // Undoes the modal state on every way out, also when an exception leaves the loop.
  struct Unwind {
    Form* form;
    ~Unwind() {
      form->app_.PopModal(form);
      --form->modal_depth_;
      form->Hide();
    }
  } unwind{this};
  Show();
  while (!modal_result_ && !app_.terminated()) app_.ProcessOne();
  return modal_result_.value_or(ModalResult::kCancel);
}

Control* Form::FindComponent(const std::string& name) const {
  for (Control* c : components_) {
    if (c->name() == name) return c;
  }
  return nullptr;
}

// Clips the area to the form, then merges it into the first dirty area it overlaps, or adds it as
// a new one.
void Form::InvalidateArea(const Rect& area) {
  const Rect r = area.intersect({0, 0, bounds().width, bounds().height});
  if (r.empty()) return;
  for (Rect& d : dirty_) {
    if (!d.intersect(r).empty()) {
      d = d.unite(r);
      return;
    }
  }
  dirty_.push_back(r);
  if (dirty_.size() > kMaxDirtyAreas) {
    Rect all;
    for (const Rect& d : dirty_) all = all.unite(d);
    dirty_ = {all};
  }
}

void Form::Paint(Canvas& canvas, const Rect& area, const Rect& clip) {
  canvas.Fill(area, color, clip);
}

void Form::PaintDirty() {
  if (!needs_painting()) return;
  // After a size change the old pixels no longer fit, so the whole form replaces the list of
  // areas.
  if (canvas_.width() != bounds().width || canvas_.height() != bounds().height) {
    canvas_.Resize(bounds().width, bounds().height, color);
    dirty_ = {{0, 0, bounds().width, bounds().height}};
  }
  std::vector<platform::PixelRect> parts;
  // A control must not invalidate anything while it paints: this loop walks dirty_, and the list
  // is emptied afterwards.
  for (const Rect& area : dirty_) {
    PaintTree(canvas_, {0, 0}, area);
    parts.push_back(ToPixelRect(area));
  }
  dirty_.clear();
  app_.video().Present(window_, {canvas_.width(), canvas_.height(), canvas_.pixels().data()},
                       parts);
}

void Form::SetHovered(Control* control) {
  if (control == hovered_) return;
  Control* old = hovered_;
  // Set before the handlers run, so they see the new state. The leave handler may change hovered_
  // again, which is why it is tested afresh before the enter handler.
  hovered_ = control;
  if (old != nullptr && old->on_mouse_leave) app_.Invoke(old->on_mouse_leave);
  if (hovered_ != nullptr && hovered_->on_mouse_enter) app_.Invoke(hovered_->on_mouse_enter);
  if (window_ != 0) {
    app_.video().SetCursor(window_,
                           hovered_ != nullptr ? hovered_->cursor : platform::CursorShape::kArrow);
  }
}

// Drops the pointers without running any leave or release handler.
void Form::ForgetControl(Control* control) {
  if (hovered_ == control) hovered_ = nullptr;
  if (pressed_ == control) pressed_ = nullptr;
}

namespace {
Point LocalPoint(Control* c, Point p) {
  const Rect r = c->FormBounds();
  return {p.x - r.left, p.y - r.top};
}
}  // namespace

void Form::HandleMouseMove(Point p) {
  Control* target = HitTest(p);
  SetHovered(target == this ? nullptr : target);
  // While a button is held the control it went down on gets the moves, as with a capture:
  // a dragged scroll-bar handle keeps following outside its bar.
  if (pressed_ != nullptr) target = pressed_;
  if (target != nullptr && target != this && target->on_mouse_move) {
    // May lie outside the control during a drag: with the control at (100, 50), a pointer at (90,
    // 60) gives (-10, 10).
    const Point local = LocalPoint(target, p);
    app_.Invoke([&] { target->on_mouse_move(local.x, local.y); });
  }
}

void Form::HandleMouseDown(Point p, int button, int clicks) {
  if (button != 1) return;
  Control* target = HitTest(p);
  if (target == nullptr || target == this) return;
  if (clicks >= 2) {
    // The second press of a double click: the double-click event, and no click on release.
    pressed_ = nullptr;
    if (target->on_double_click) app_.Invoke(target->on_double_click);
    return;
  }
  pressed_ = target;
  if (target->on_mouse_down) app_.Invoke(target->on_mouse_down);
}

void Form::HandleMouseUp(Point p, int button) {
  if (button != 1) return;
  Control* pressed = pressed_;
  // Cleared before any handler runs, so a handler that opens a modal window leaves no control
  // holding the pointer.
  pressed_ = nullptr;
  if (pressed == nullptr) return;
  if (pressed->on_mouse_up) app_.Invoke(pressed->on_mouse_up);
  // A click when the button is released over the control it went down on.
  Control* target = HitTest(p);
  if (target == pressed && pressed->on_click) app_.Invoke(pressed->on_click);
}

void Form::HandleMouseLeaveWindow() {
  SetHovered(nullptr);
}

}  // namespace vonkel::ui
