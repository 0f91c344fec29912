/*
 * Shows a picture through a viewport, centred along an axis where it fits and scrolled by a bar
 * where it does not. Measure() works out the layout afresh from the current bounds and picture,
 * and no layout is stored. The stored scroll position can therefore fall out of range after a
 * resize, so it is clamped when read. Axis translates between scroll positions and handle offsets
 * for both directions. Mouse handlers lead to PressAt and DragTo, which go through ScrollTo to
 * store a position and ask for a repaint.
 */
#include "ui/image_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vonkel::ui {

namespace {
constexpr int kMinHandleLength = 24;
constexpr Color kHandleEdge = Rgb(128, 128, 0);
constexpr Color kGripDark = Rgb(128, 128, 0);
constexpr Color kGripLight = Rgb(255, 255, 210);
constexpr int kHandleInset = 2;  // between the handle and the track's edges
constexpr int kGripLines = 3;
constexpr int kGripSpacing = 3;

Color WithAlpha(Color color, int alpha) {
  return (color & 0x00FFFFFFu) | (static_cast<Color>(std::clamp(alpha, 0, 255)) << 24);
}

// A rectangle with all four corners rounded by `radius`, edges smoothed; with a radius of half
// its thickness it is a pill, whichever way it lies.
void FillRoundRect(Canvas& canvas, const Rect& rect, double radius, Color color, const Rect& clip) {
  if (rect.empty()) return;
  for (int y = rect.top; y < rect.bottom(); ++y) {
    // The distance from the middle of this pixel row to the nearer of the top and bottom edges,
    // hence the half pixel.
    const double from_edge = std::min(y - rect.top, rect.bottom() - 1 - y) + 0.5;
    double inset = 0;
    if (from_edge < radius) {
      const double rise = radius - from_edge;
      // Pythagoras on the corner circle gives how far the row starts inside the rectangle. For
      // radius 5 the first row has from_edge 0.5 and rise 4.5, so the inset is 5 - sqrt(4.75),
      // about 2.82.
      inset = radius - std::sqrt(std::max(0.0, radius * radius - rise * rise));
    }
    const int solid = static_cast<int>(std::ceil(inset));
    const Rect row_clip = clip.intersect({rect.left, y, rect.width, 1});
    canvas.Fill({rect.left + solid, y, rect.width - 2 * solid, 1}, color, row_clip);
    // Rounding the inset up leaves one partly covered pixel at each end, drawn with its covered
    // share as alpha. An inset of 2.82 gives solid = 3 and an alpha of about 0.18 * 255, which is
    // 46.
    const int edge_alpha = static_cast<int>((solid - inset) * 255 + 0.5);
    if (solid > 0 && edge_alpha > 0) {
      const Color soft = WithAlpha(color, edge_alpha);
      canvas.Fill({rect.left + solid - 1, y, 1, 1}, soft, row_clip);
      canvas.Fill({rect.right() - solid, y, 1, 1}, soft, row_clip);
    }
  }
}
}  // namespace

int ImageView::Axis::HandleLength() const {
  // With no picture length to compare against, the handle fills the track.
  if (picture_length <= 0 || track_length <= 0) return std::max(0, track_length);
  const int proportional =
      static_cast<int>(static_cast<std::int64_t>(track_length) * view_length / picture_length);
  // A track and view of 200 over a picture of 800 give a handle of 50; over 4000 the 10 is raised
  // to 24 so it can still be grabbed. The inner min keeps the limits ordered on a track shorter
  // than that.
  return std::clamp(proportional, std::min(kMinHandleLength, track_length), track_length);
}

int ImageView::Axis::HandleOffset() const {
  const int room = track_length - HandleLength();
  if (room <= 0 || max_position <= 0) return 0;
  // Half the divisor is added to round to the nearest pixel. With room 150, position 300 and
  // max_position 600, the offset is (45000 + 300) / 600 = 75.
  return static_cast<int>((static_cast<std::int64_t>(room) * position + max_position / 2) /
                          max_position);
}

// The inverse of HandleOffset: with room 150 and max_position 600, offset 75 gives (45000 + 75) /
// 150 = 300. Offsets outside the track are clamped, so dragging past an end stays at that end. No
// room means nothing to scroll, and returning early avoids a division by zero.
int ImageView::Axis::PositionForHandleAt(int offset) const {
  const int room = track_length - HandleLength();
  if (room <= 0) return 0;
  const std::int64_t along = std::clamp(offset, 0, room);
  return static_cast<int>((along * max_position + room / 2) / room);
}

ImageView::ImageView(Control* parent, std::string name) : Control(parent, std::move(name)) {
  on_mouse_move = [this](int x, int y) {
    pointer_ = {x, y};
    if (drag_ != Drag::kNone) DragTo(pointer_);
  };
  // Mouse downs come right after a move to the same spot, so `pointer_` is where it went down.
  on_mouse_down = [this] { PressAt(pointer_, /*may_drag=*/true); };
  // The second press of a quick double click still pages; it never starts a drag, as its
  // release is not reported.
  on_double_click = [this] { PressAt(pointer_, /*may_drag=*/false); };
  on_mouse_up = [this] { drag_ = Drag::kNone; };
}

ImageView::Layout ImageView::Measure() const {
  const int width = bounds().width;
  const int height = bounds().height;
  const int picture_width = bitmap_ ? bitmap_->width : 0;
  const int picture_height = bitmap_ ? bitmap_->height : 0;
  // Each bar takes room from the other axis, so one bar can call for the other.
  bool horizontal = picture_width > width;
  bool vertical = picture_height > height - (horizontal ? kScrollBarSize : 0);
  // Asked again now that the vertical bar is decided. A picture 100 wide and 120 high in a 100 by
  // 100 control needs a vertical bar, which narrows the view below 100 and so brings in the
  // horizontal one too.
  horizontal = picture_width > width - (vertical ? kScrollBarSize : 0);
  vertical = picture_height > height - (horizontal ? kScrollBarSize : 0);
  Layout layout;
  layout.horizontal = horizontal;
  layout.vertical = vertical;
  layout.viewport = {0, 0, std::max(0, width - (vertical ? kScrollBarSize : 0)),
                     std::max(0, height - (horizontal ? kScrollBarSize : 0))};
  // Without a bar the range is 0, which forces the clamped position on that axis to 0.
  layout.max_x = horizontal ? picture_width - layout.viewport.width : 0;
  layout.max_y = vertical ? picture_height - layout.viewport.height : 0;
  return layout;
}

ImageView::Axis ImageView::HorizontalAxis(const Layout& layout) const {
  // The track and the view have the same length, as the bar runs along the whole viewport.
  return {layout.viewport.width, layout.viewport.width, bitmap_ ? bitmap_->width : 0,
          std::clamp(scroll_x_, 0, layout.max_x), layout.max_x};
}

ImageView::Axis ImageView::VerticalAxis(const Layout& layout) const {
  return {layout.viewport.height, layout.viewport.height, bitmap_ ? bitmap_->height : 0,
          std::clamp(scroll_y_, 0, layout.max_y), layout.max_y};
}

void ImageView::SetBitmap(ImagePtr bitmap) {
  bitmap_ = std::move(bitmap);
  // Measured after the picture is replaced, because the scroll range depends on its size. Half the
  // range then starts the view at the middle of the picture.
  const Layout layout = Measure();
  scroll_x_ = layout.max_x / 2;
  scroll_y_ = layout.max_y / 2;
  // A drag in progress is dropped, as its grab point belongs to the previous picture's handle.
  drag_ = Drag::kNone;
  Invalidate();
}

void ImageView::Scroll(int dx, int dy) {
  // Widened, so that a large step from near the end cannot overflow.
  const auto add = [](int position, int delta) {
    return static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(position) + delta,
                                                     INT32_MIN, INT32_MAX));
  };
  // Steps start from the clamped getters rather than the raw fields; otherwise a position left out
  // of range by a resize could swallow part of the step.
  ScrollTo(add(scroll_x(), dx), add(scroll_y(), dy));
}

void ImageView::ScrollTo(int x, int y) {
  const Layout layout = Measure();
  x = std::clamp(x, 0, layout.max_x);
  y = std::clamp(y, 0, layout.max_y);
  // Compared with the raw fields, so an out-of-range stored position is corrected here even if the
  // visible one stays the same.
  if (x == scroll_x_ && y == scroll_y_) return;
  scroll_x_ = x;
  scroll_y_ = y;
  Invalidate();
}

// The clamped value is not written back, so enlarging the control and shrinking it again returns
// to the old position if nothing scrolled in between.
int ImageView::scroll_x() const {
  return std::clamp(scroll_x_, 0, Measure().max_x);
}

int ImageView::scroll_y() const {
  return std::clamp(scroll_y_, 0, Measure().max_y);
}

Point ImageView::picture_origin() const {
  if (!bitmap_) return {};
  const Rect view = Measure().viewport;
  // A picture 100 wide in a view of 200 starts at 50; one 800 wide scrolled by 300 starts at -300,
  // which puts its column 300 at the left edge.
  const int x = bitmap_->width <= view.width ? (view.width - bitmap_->width) / 2 : -scroll_x();
  const int y = bitmap_->height <= view.height ? (view.height - bitmap_->height) / 2 : -scroll_y();
  return {x, y};
}

// In control coordinates, as PressAt compares it with the pointer; Paint shifts it to the canvas.
// Empty when there is no bar.
Rect ImageView::horizontal_handle() const {
  const Layout layout = Measure();
  if (!layout.horizontal) return {};
  const Axis axis = HorizontalAxis(layout);
  return {layout.viewport.left + axis.HandleOffset(), layout.viewport.bottom(), axis.HandleLength(),
          kScrollBarSize};
}

Rect ImageView::vertical_handle() const {
  const Layout layout = Measure();
  if (!layout.vertical) return {};
  const Axis axis = VerticalAxis(layout);
  return {layout.viewport.right(), layout.viewport.top + axis.HandleOffset(), kScrollBarSize,
          axis.HandleLength()};
}

void ImageView::PressAt(Point p, bool may_drag) {
  const Layout layout = Measure();
  const Rect& view = layout.viewport;
  if (layout.horizontal && Rect{view.left, view.bottom(), view.width, kScrollBarSize}.contains(p)) {
    const Rect handle = horizontal_handle();
    if (handle.contains(p)) {
      if (may_drag) {
        drag_ = Drag::kHorizontal;
        // Remembers where on the handle it was grabbed, so it does not jump to the pointer. A
        // handle at 75 pressed at 90 gives 15, and moving to 100 puts the handle at 85.
        drag_grab_ = p.x - handle.left;
      }
    } else {
      // A press on the track beside the handle moves by one viewport towards the pointer; ScrollTo
      // stops it at the ends.
      Scroll(p.x < handle.left ? -view.width : view.width, 0);
    }
    return;
  }
  if (layout.vertical && Rect{view.right(), view.top, kScrollBarSize, view.height}.contains(p)) {
    const Rect handle = vertical_handle();
    if (handle.contains(p)) {
      if (may_drag) {
        drag_ = Drag::kVertical;
        drag_grab_ = p.y - handle.top;
      }
    } else {
      Scroll(0, p.y < handle.top ? -view.height : view.height);
    }
  }
}

void ImageView::DragTo(Point p) {
  const Layout layout = Measure();
  if (drag_ == Drag::kHorizontal) {
    const int x =
        HorizontalAxis(layout).PositionForHandleAt(p.x - drag_grab_ - layout.viewport.left);
    // The other axis is passed its current position, so a drag moves one direction only.
    ScrollTo(x, scroll_y());
  } else if (drag_ == Drag::kVertical) {
    const int y = VerticalAxis(layout).PositionForHandleAt(p.y - drag_grab_ - layout.viewport.top);
    ScrollTo(scroll_x(), y);
  }
}

void ImageView::Paint(Canvas& canvas, const Rect& area, const Rect& clip) {
  const Layout layout = Measure();
  const Rect view = layout.viewport.offset(area.left, area.top);
  canvas.Fill(view, color, clip);
  if (bitmap_) {
    const Point origin = picture_origin();
    // Clipped to the viewport as well, or a scrolled picture would run over the scroll bars.
    canvas.DrawImageAt(*bitmap_, area.left + origin.x, area.top + origin.y, view.intersect(clip));
  }
  if (layout.horizontal) {
    PaintBar(canvas, {view.left, view.bottom(), view.width, kScrollBarSize},
             horizontal_handle().offset(area.left, area.top), /*horizontal=*/true, clip);
  }
  if (layout.vertical) {
    PaintBar(canvas, {view.right(), view.top, kScrollBarSize, view.height},
             vertical_handle().offset(area.left, area.top), /*horizontal=*/false, clip);
  }
  if (layout.horizontal && layout.vertical) {
    // The corner between the two bars, where a size grip would go.
    canvas.Fill({view.right(), view.bottom(), kScrollBarSize, kScrollBarSize}, scroll_bar_color,
                clip);
  }
}

void ImageView::PaintBar(Canvas& canvas, const Rect& track, const Rect& handle, bool horizontal,
                         const Rect& clip) {
  canvas.Fill(track, scroll_bar_color, clip);
  // The handle keeps a small margin from the track's long edges and is rounded at both ends.
  const Rect body = horizontal ? Rect{handle.left + 1, handle.top + kHandleInset, handle.width - 2,
                                      handle.height - 2 * kHandleInset}
                               : Rect{handle.left + kHandleInset, handle.top + 1,
                                      handle.width - 2 * kHandleInset, handle.height - 2};
  if (body.empty()) return;
  const double radius = std::min(body.width, body.height) / 2.0;
  FillRoundRect(canvas, body, radius, kHandleEdge, clip);
  const Rect inner{body.left + 1, body.top + 1, body.width - 2, body.height - 2};
  // Drawn one pixel smaller on each side over the edge-coloured body, which leaves a thin rim of
  // the edge colour.
  FillRoundRect(canvas, inner, radius - 1, handle_color, clip);
  // The grip: a few short ridges across the middle of the handle, if it is long enough.
  const int length = horizontal ? body.width : body.height;
  const int grip_span = kGripLines * kGripSpacing;
  // Skipped unless the grip fits between the two rounded ends.
  if (length < grip_span + 2 * static_cast<int>(radius)) return;
  const int thickness = horizontal ? body.height : body.width;
  const int ridge = std::max(1, thickness - 8);
  for (int i = 0; i < kGripLines; ++i) {
    // Centres the grip along the handle: a length of 48 gives (48 - 9) / 2 = 19, so ridges start
    // at 19, 22 and 25. Each is a dark line followed by a light one, with the third pixel left as
    // handle.
    const int along = (length - grip_span) / 2 + i * kGripSpacing;
    const int across = (thickness - ridge) / 2;
    if (horizontal) {
      canvas.Fill({body.left + along, body.top + across, 1, ridge}, kGripDark, clip);
      canvas.Fill({body.left + along + 1, body.top + across, 1, ridge}, kGripLight, clip);
    } else {
      canvas.Fill({body.left + across, body.top + along, ridge, 1}, kGripDark, clip);
      canvas.Fill({body.left + across, body.top + along + 1, ridge, 1}, kGripLight, clip);
    }
  }
}

}  // namespace vonkel::ui
