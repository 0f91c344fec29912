#include "ui/control.h"

#include <utility>

#include "ui/form.h"

namespace vonkel::ui {

Control::Control(Control* parent, std::string name) : parent_(parent), name_(std::move(name)) {}

Control::~Control() = default;

Form* Control::form() {
  Control* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  return dynamic_cast<Form*>(c);
}

void Control::AddChild(std::unique_ptr<Control> child) {
  Control* raw = child.get();
  children_.push_back(std::move(child));
  if (Form* f = form()) f->RegisterComponent(raw);
  raw->Invalidate();
}

Rect Control::FormBounds() const {
  Rect r = bounds_;
  for (const Control* p = parent_; p != nullptr && p->parent_ != nullptr; p = p->parent_) {
    r = r.offset(p->bounds_.left, p->bounds_.top);
  }
  return r;
}

void Control::SetBounds(const Rect& bounds) {
  if (bounds == bounds_) return;
  Invalidate();
  bounds_ = bounds;
  Invalidate();
}

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // A hidden picture takes no memory for its pixels; it is decoded again when it shows.
  if (!visible) ReleaseShownPictures();
  // Drawn or not, the area beneath changes either way.
  if (parent_ != nullptr) {
    if (Form* f = form()) f->InvalidateArea(FormBounds());
  }
}

bool Control::Showing() const {
  for (const Control* c = this; c != nullptr; c = c->parent_) {
    if (!c->visible_ && c->parent_ != nullptr) return false;
  }
  return true;
}

void Control::Invalidate() {
  InvalidateRect({0, 0, bounds_.width, bounds_.height});
}

void Control::InvalidateRect(const Rect& local) {
  if (parent_ == nullptr) {
    if (Form* f = form()) f->InvalidateArea(local);
    return;
  }
  if (!Showing()) return;
  Form* f = form();
  if (f == nullptr) return;
  const Rect area = FormBounds();
  f->InvalidateArea(local.offset(area.left, area.top).intersect(area));
}

void Control::ReleaseShownPictures() {
  shown_pixels_.clear();
  shown_pixels_.shrink_to_fit();
  for (const auto& child : children_) child->ReleaseShownPictures();
}

void Control::Paint(Canvas&, const Rect&, const Rect&) {}

void Control::PaintTree(Canvas& canvas, Point origin, const Rect& clip) {
  const Rect area{origin.x, origin.y, bounds_.width, bounds_.height};
  // Children are clipped to their parent, as child windows are.
  const Rect inner = area.intersect(clip);
  if (inner.empty()) return;
  // The pictures drawn now are kept; the ones no longer drawn are let go once Paint has taken
  // the current ones again (without decoding them twice).
  const std::vector<SharedPixels> previous = std::exchange(shown_pixels_, {});
  canvas.KeepDrawnPicturesIn(&shown_pixels_);
  Paint(canvas, area, inner);
  canvas.KeepDrawnPicturesIn(nullptr);
  for (const auto& child : children_) {
    if (!child->visible_) continue;
    child->PaintTree(canvas, {origin.x + child->bounds_.left, origin.y + child->bounds_.top},
                     inner);
  }
}

Control* Control::HitTest(Point point) {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    Control* child = it->get();
    if (!child->visible_ || !child->bounds_.contains(point)) continue;
    return child->HitTest({point.x - child->bounds_.left, point.y - child->bounds_.top});
  }
  return this;
}

}  // namespace vonkel::ui
