#pragma once
// The base of every control: a named rectangle in its parent, with children drawn over it in
// stacking order (later children on top) and mouse events with callbacks.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/video.h"
#include "ui/canvas.h"
#include "ui/geometry.h"

namespace vonkel::ui {

class Form;

class Control {
 public:
  Control(Control* parent, std::string name);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return name_; }
  int tag = 0;

  Control* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Control>>& children() const { return children_; }
  Form* form();

  // Bounds relative to the parent.
  const Rect& bounds() const { return bounds_; }
  void SetBounds(const Rect& bounds);
  void SetLeft(int left) { SetBounds({left, bounds_.top, bounds_.width, bounds_.height}); }
  // Bounds in the coordinates of the form.
  Rect FormBounds() const;

  bool visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible itself and every parent up to the form.
  bool Showing() const;

  platform::CursorShape cursor = platform::CursorShape::kArrow;

  std::function<void()> on_click;
  std::function<void()> on_double_click;
  std::function<void(int x, int y)> on_mouse_move;  // control coordinates
  std::function<void()> on_mouse_enter;
  std::function<void()> on_mouse_leave;
  std::function<void()> on_mouse_down;
  std::function<void()> on_mouse_up;

  // Is this a picture control (for walking the window's components by kind)?
  virtual bool IsPicture() const { return false; }

  // Marks the control's area on the form for redrawing.
  void Invalidate();
  void InvalidateRect(const Rect& local);

  // Draws this control and its visible children; `origin` is the control's top left on the canvas.
  void PaintTree(Canvas& canvas, Point origin, const Rect& clip);

  // The topmost visible control at `point` (control coordinates), this one included.
  Control* HitTest(Point point);

 protected:
  virtual void Paint(Canvas& canvas, const Rect& area, const Rect& clip);
  // Adds a child on top of the others and registers it with the form's component list.
  void AddChild(std::unique_ptr<Control> child);

 private:
  template <typename T, typename... Args>
  friend T* Make(Control* parent, Args&&... args);
  // Lets go of the pictures this control and its children keep decoded for their painting.
  void ReleaseShownPictures();

  Control* parent_;
  std::string name_;
  Rect bounds_;
  bool visible_ = true;
  std::vector<std::unique_ptr<Control>> children_;
  // The decoded pixels of the pictures this control drew last, kept while it shows.
  std::vector<SharedPixels> shown_pixels_;
};

// Creates a control as the topmost child of `parent` and returns it; the parent owns it.
template <typename T, typename... Args>
T* Make(Control* parent, Args&&... args) {
  auto control = std::make_unique<T>(parent, std::forward<Args>(args)...);
  T* raw = control.get();
  parent->AddChild(std::move(control));
  return raw;
}

}  // namespace vonkel::ui
