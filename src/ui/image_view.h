#pragma once
// A scrollable picture view: a picture larger than the view can be scrolled with scroll bars
// (green tracks, yellow rounded handles with a grip), a smaller one sits in the middle of a
// white background.

#include "ui/control.h"
#include "ui/image.h"

namespace vonkel::ui {

class ImageView : public Control {
 public:
  ImageView(Control* parent, std::string name);

  Color color = kWhite;
  Color scroll_bar_color = Rgb(0, 128, 0);
  Color handle_color = Rgb(255, 255, 0);
  static constexpr int kScrollBarSize = 16;

  const ImagePtr& bitmap() const { return bitmap_; }
  // Takes a picture and centres it: a larger picture is scrolled so that its centre lies at the
  // view's centre, a smaller one is drawn in the middle.
  void SetBitmap(ImagePtr bitmap);
  // Moves the scroll positions by (dx, dy), each kept within 0 .. picture size - view size.
  void Scroll(int dx, int dy);

  // The picture's pixel at the view's left and top edge (0 on an axis that does not scroll).
  int scroll_x() const;
  int scroll_y() const;
  // The part of the control that shows the picture (the control less its scroll bars).
  Rect viewport() const { return Measure().viewport; }
  bool horizontal_bar_shown() const { return Measure().horizontal; }
  bool vertical_bar_shown() const { return Measure().vertical; }
  // Where the picture's top left corner is drawn, in control coordinates.
  Point picture_origin() const;
  // The scroll bar handles in control coordinates; empty when that bar is not shown.
  Rect horizontal_handle() const;
  Rect vertical_handle() const;

 protected:
  void Paint(Canvas& canvas, const Rect& area, const Rect& clip) override;

 private:
  struct Layout {
    Rect viewport;
    bool horizontal = false;
    bool vertical = false;
    int max_x = 0;
    int max_y = 0;
  };
  // One axis of a scroll bar: where its handle lies along the track.
  struct Axis {
    int track_length = 0;
    int view_length = 0;
    int picture_length = 0;
    int position = 0;
    int max_position = 0;
    int HandleLength() const;
    int HandleOffset() const;
    // The scroll position that puts the handle's start at `offset` along the track.
    int PositionForHandleAt(int offset) const;
  };
  enum class Drag { kNone, kHorizontal, kVertical };

  Layout Measure() const;
  Axis HorizontalAxis(const Layout& layout) const;
  Axis VerticalAxis(const Layout& layout) const;
  void ScrollTo(int x, int y);
  void PressAt(Point p, bool may_drag);
  void DragTo(Point p);
  void PaintBar(Canvas& canvas, const Rect& track, const Rect& handle, bool horizontal,
                const Rect& clip);

  ImagePtr bitmap_;
  int scroll_x_ = 0;
  int scroll_y_ = 0;
  Point pointer_;
  Drag drag_ = Drag::kNone;
  int drag_grab_ = 0;  // where along the handle it was taken hold of
};

}  // namespace vonkel::ui
