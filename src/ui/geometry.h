/*
 * Plain integer arithmetic on half-open rectangles: the left and top edges belong to a rectangle,
 * while right() and bottom() are the first pixels outside it, so neighbours sharing an edge do not
 * overlap.
 */
#pragma once
// Points and rectangles in pixels.

#include <algorithm>

namespace vonkel::ui {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  int right() const { return left + width; }
  int bottom() const { return top + height; }
  bool empty() const { return width <= 0 || height <= 0; }
  bool contains(Point p) const {
    return p.x >= left && p.x < right() && p.y >= top && p.y < bottom();
  }
  Rect offset(int dx, int dy) const { return {left + dx, top + dy, width, height}; }
  Rect intersect(const Rect& o) const {
    const int l = std::max(left, o.left), t = std::max(top, o.top);
    const int r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    // Rectangles that merely touch share no pixel: {0, 0, 10, 10} and {10, 0, 5, 5} give l = r =
    // 10, hence an empty result.
    if (r <= l || b <= t) return {l, t, 0, 0};
    return {l, t, r - l, b - t};
  }
  Rect unite(const Rect& o) const {
    // An empty operand is dropped, or its corner would stretch the union.
    if (empty()) return o;
    if (o.empty()) return *this;
    const int l = std::min(left, o.left), t = std::min(top, o.top);
    return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace vonkel::ui
