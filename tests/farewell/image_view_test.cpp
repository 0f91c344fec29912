/*
 * Shows an image view in a headless 800 x 600 window and compares screen pixels with the position,
 * scroll and bar values the view reports. The fixture builds form, view and picture and runs the
 * app once, so a test starts with a painted window. Tests then call the view directly or queue
 * pointer actions on the video, and run the app again before reading the result.
 */
#include "ui/image_view.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <ostream>
#include <string>

#include "farewell/farewell_test_support.h"
#include "support/headless_app.h"
#include "ui/form.h"

namespace vonkel::ui {
namespace {

using farewell_test::CoordinateColor;
using farewell_test::CoordinateOf;
using farewell_test::MakeImage;
using farewell_test::NoAlpha;
using farewell_test::ScreenPixel;
using testing::HeadlessApp;

constexpr Rect kViewBounds{77, 64, 642, 475};
constexpr Color kGreen = Rgb(0, 128, 0);
constexpr Color kYellow = Rgb(255, 255, 0);

// A full-screen window with a view where the farewell window has it, showing a picture whose
// pixels name their own coordinates.
struct ViewFixture {
  // Order matters: the form is built from h.app, and because members are destroyed in reverse, it
  // also goes before the app it was given.
  HeadlessApp h;
  Form form{h.app, "form"};
  ImageView* view = Make<ImageView>(&form, "view");

  ViewFixture(int picture_width, int picture_height) {
    form.SetFormBounds({0, 0, 800, 600});
    view->SetBounds(kViewBounds);
    view->SetBitmap(MakeImage(picture_width, picture_height, CoordinateColor));
    form.Show();
    h.Run();
  }
  // Screen position of a point given in the view's coordinates.
  static Point OnScreen(Point local) {
    // Adding the view's corner is enough because the form starts at (0, 0) of the screen: view
    // point (5, 5) is screen point (82, 69).
    return {kViewBounds.left + local.x, kViewBounds.top + local.y};
  }
  Color PixelAt(Point local) const {
    const Point s = OnScreen(local);
    return ScreenPixel(h.video, s.x, s.y);
  }
  // Checks that the screen shows the right picture pixel (or white) at points of the view.
  void ExpectShowsPictureAt(std::initializer_list<Point> points) const {
    const farewell_test::ScreenCopy screen(h.video);
    // The place in the picture is worked out from the origin the view reports, so a view that
    // draws somewhere other than it claims fails here. With origin (271, 212) and a 100 x 50
    // picture, view point (321, 237) must show picture pixel (50, 25), while (0, 0) maps to (-271,
    // -212) and must be white.
    const Point origin = view->picture_origin();
    const Image& picture = *view->bitmap();
    for (const Point local : points) {
      const Point in_picture{local.x - origin.x, local.y - origin.y};
      const bool covered = in_picture.x >= 0 && in_picture.y >= 0 && in_picture.x < picture.width &&
                           in_picture.y < picture.height;
      const Point s = OnScreen(local);
      const Color seen = screen.at(s.x, s.y);
      if (covered) {
        EXPECT_EQ(CoordinateOf(seen), in_picture) << "at " << local.x << "," << local.y;
      } else {
        EXPECT_EQ(seen, NoAlpha(kWhite)) << "at " << local.x << "," << local.y;
      }
    }
  }
};

// Expected state right after a picture is set. For 600 x 1400 the height overflows 475, so a
// vertical bar leaves a width of 642 - 16 = 626. The picture then sits at x (626 - 600) / 2 = 13
// and opens at (1400 - 475) / 2 = 462, the half pixel dropped. On an overflowing axis the origin
// is minus the scroll value.
struct CentringCase {
  const char* name;
  int width, height;
  bool horizontal_bar, vertical_bar;
  int scroll_x, scroll_y;
  Point origin;
};
void PrintTo(const CentringCase& c, std::ostream* os) {
  *os << c.name;
}

class ImageViewCentring : public ::testing::TestWithParam<CentringCase> {};

TEST_P(ImageViewCentring, NewPictureIsCentredAndDrawnWhereItSays) {
  const CentringCase& c = GetParam();
  ViewFixture f(c.width, c.height);
  EXPECT_EQ(f.view->horizontal_bar_shown(), c.horizontal_bar);
  EXPECT_EQ(f.view->vertical_bar_shown(), c.vertical_bar);
  EXPECT_EQ(f.view->scroll_x(), c.scroll_x);
  EXPECT_EQ(f.view->scroll_y(), c.scroll_y);
  EXPECT_EQ(f.view->picture_origin(), c.origin);
  // Points are taken from the viewport because the bars cover the strips outside it. For pictures
  // smaller than the viewport they reach both the picture and its white surround.
  const Rect port = f.view->viewport();
  f.ExpectShowsPictureAt({{0, 0},
                          {port.width - 1, 0},
                          {0, port.height - 1},
                          {port.width - 1, port.height - 1},
                          {port.width / 2, port.height / 2},
                          {5, port.height / 2},
                          {port.width / 2, 5}});
}

// The view is 642 x 475; a scroll bar takes 16 pixels from the other axis.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ImageViewCentring,
    ::testing::Values(
        CentringCase{"SmallerBothWays", 100, 50, false, false, 0, 0, {271, 212}},
        CentringCase{"ExactlyTheView", 642, 475, false, false, 0, 0, {0, 0}},
        CentringCase{"NarrowAndTall", 600, 1400, false, true, 0, 462, {13, -462}},
        CentringCase{"WideAndLow", 2000, 300, true, false, 679, 0, {-679, 79}},
        CentringCase{"LargerBothWays", 1200, 1000, true, true, 287, 270, {-287, -270}},
        // As wide as the view: the vertical bar's room makes it overflow sideways too.
        CentringCase{"ViewWideButTall", 642, 1000, true, true, 8, 270, {-8, -270}}),
    [](const auto& info) { return std::string(info.param.name); });

// The furthest scroll is picture size minus viewport: 1200 - 626 = 574 and 1000 - 459 = 541. In
// ExtremeSteps 287 + INT_MAX does not fit in an int, so the step has to be limited without
// overflowing.
struct ScrollCase {
  const char* name;
  int width, height;
  int dx, dy;
  int scroll_x, scroll_y;
};
void PrintTo(const ScrollCase& c, std::ostream* os) {
  *os << c.name;
}

class ImageViewScroll : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ImageViewScroll, ScrollStaysWithinThePictureAndRedraws) {
  const ScrollCase& c = GetParam();
  ViewFixture f(c.width, c.height);
  f.view->Scroll(c.dx, c.dy);
  f.h.Run();
  EXPECT_EQ(f.view->scroll_x(), c.scroll_x);
  EXPECT_EQ(f.view->scroll_y(), c.scroll_y);
  f.ExpectShowsPictureAt({{0, 0}, {300, 200}});
}

// 1200 x 1000 opens at (287, 270) and reaches (574, 541); 600 x 1400 opens at (0, 462).
INSTANTIATE_TEST_SUITE_P(
    Steps, ImageViewScroll,
    ::testing::Values(ScrollCase{"SmallStep", 1200, 1000, 5, -5, 292, 265},
                      ScrollCase{"PastTheLeft", 1200, 1000, -10000, 0, 0, 270},
                      ScrollCase{"PastTheEnds", 1200, 1000, 10000, 10000, 574, 541},
                      ScrollCase{"UpToTheTop", 1200, 1000, 0, -2500, 287, 0},
                      ScrollCase{"ExtremeSteps", 1200, 1000, INT_MAX, INT_MIN, 574, 0},
                      ScrollCase{"NoRoomSideways", 600, 1400, 50, 0, 0, 462},
                      ScrollCase{"SmallPictureNeverMoves", 100, 50, 100, 100, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageViewTest, BarsAreGreenWithYellowHandlesOnlyWhereThePictureOverflows) {
  {
    ViewFixture f(1200, 1000);
    // With both bars the viewport is 626 x 459 and each strip is 16 pixels thick, so adding 8
    // lands mid-strip, at row 467 or column 634. The third point below is the corner where the
    // strips meet.
    const Rect port = f.view->viewport();
    const Rect h = f.view->horizontal_handle();
    const Rect v = f.view->vertical_handle();
    EXPECT_EQ(f.PixelAt({2, port.bottom() + 8}), NoAlpha(kGreen));
    EXPECT_EQ(f.PixelAt({port.right() + 8, 2}), NoAlpha(kGreen));
    EXPECT_EQ(f.PixelAt({port.right() + 8, port.bottom() + 8}), NoAlpha(kGreen));
    // Away from the grip in the middle and from the rounded ends.
    EXPECT_EQ(f.PixelAt({h.left + h.width / 4, h.top + h.height / 2}), NoAlpha(kYellow));
    EXPECT_EQ(f.PixelAt({v.left + v.width / 2, v.top + v.height / 4}), NoAlpha(kYellow));
    // The grip: something neither yellow nor green across the handle's middle.
    const farewell_test::ScreenCopy screen(f.h.video);
    int grip = 0;
    for (int x = h.left + h.width / 2 - 6; x <= h.left + h.width / 2 + 6; ++x) {
      const Point s = ViewFixture::OnScreen({x, h.top + h.height / 2});
      const Color c = screen.at(s.x, s.y);
      if (c != NoAlpha(kYellow) && c != NoAlpha(kGreen)) ++grip;
    }
    EXPECT_GE(grip, 3);
  }
  {
    ViewFixture f(600, 1400);
    // A width of 600 fits the 626 pixels left beside the vertical bar. Column 5 lies left of the
    // picture, which starts at 13.
    EXPECT_TRUE(f.view->horizontal_handle().empty());
    // The bottom strip belongs to the picture's white surround, not to a bar.
    EXPECT_EQ(f.PixelAt({5, kViewBounds.height - 4}), NoAlpha(kWhite));
    EXPECT_EQ(f.PixelAt({kViewBounds.width - 8, 5}), NoAlpha(kGreen));
  }
}

TEST(ImageViewTest, DraggingTheHandleScrollsAndStopsAtTheEnds) {
  ViewFixture f(600, 1400);
  const Rect start = f.view->vertical_handle();
  const Point grab = ViewFixture::OnScreen({start.left + 8, start.top + start.height / 2});
  int top_after_move = 0, scroll_after_move = 0, at_bottom = 0, at_top = 0;
  // The actions are only queued here and take place during Run; the Then callbacks read the view
  // between two steps of the drag. Moving to the view's last and first rows asks for more travel
  // than the handle has, which tests both stops.
  f.h.video.MoveTo(grab.x, grab.y)
      .Press(grab.x, grab.y)
      .MoveTo(grab.x, grab.y + 50)
      .Then([&] {
        top_after_move = f.view->vertical_handle().top;
        scroll_after_move = f.view->scroll_y();
      })
      .MoveTo(grab.x, kViewBounds.bottom() - 1)
      .Then([&] { at_bottom = f.view->scroll_y(); })
      .MoveTo(grab.x, kViewBounds.top)
      .Then([&] { at_top = f.view->scroll_y(); })
      .Release(grab.x, kViewBounds.top)
      .MoveTo(grab.x, kViewBounds.top + 200);
  f.h.Run();
  EXPECT_NEAR(top_after_move, start.top + 50, 1);
  EXPECT_GT(scroll_after_move, 462);
  EXPECT_EQ(at_bottom, 1400 - 475);
  EXPECT_EQ(at_top, 0);
  // Released: moving on no longer drags.
  EXPECT_EQ(f.view->scroll_y(), 0);
  f.ExpectShowsPictureAt({{300, 0}});
}

TEST(ImageViewTest, ClickOnTheTrackPagesTowardsThePointer) {
  ViewFixture f(600, 1400);
  // Read once, for its column only, which vertical scrolling does not change. The track points lie
  // 3 pixels from the ends, clear of the handle whenever they are clicked.
  const Rect handle = f.view->vertical_handle();
  const Point below = ViewFixture::OnScreen({handle.left + 8, kViewBounds.height - 3});
  const Point above = ViewFixture::OnScreen({handle.left + 8, 3});
  const Point picture = ViewFixture::OnScreen({300, 200});
  std::vector<int> seen;
  auto look = [&] { seen.push_back(f.view->scroll_y()); };
  f.h.video.Click(below.x, below.y)
      .Then(look)
      .Click(above.x, above.y)
      .Then(look)
      .Click(above.x, above.y)
      .Then(look)
      .Click(picture.x, picture.y)
      .Then(look);
  f.h.Run();
  // 462 + 475 stops at 925; 925 - 475 = 450; 450 - 475 stops at 0; the picture ignores clicks.
  EXPECT_EQ(seen, (std::vector<int>{925, 450, 0, 0}));
}

TEST(ImageViewTest, TrackClicksPageSidewaysUpToTheEnd) {
  ViewFixture f(2000, 300);
  const Rect handle = f.view->horizontal_handle();
  // This point has to lie beyond the handle even after the first page, or the second click would
  // not page on to the end.
  const Point right = ViewFixture::OnScreen({kViewBounds.width - 3, handle.top + 8});
  f.h.video.Click(right.x, right.y).Click(right.x, right.y);
  f.h.Run();
  // 679 + 642 = 1321, then the end at 2000 - 642.
  EXPECT_EQ(f.view->scroll_x(), 1358);
  EXPECT_EQ(f.view->scroll_y(), 0);
}

}  // namespace
}  // namespace vonkel::ui
