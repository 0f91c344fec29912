// Where the enlarged design screen lies on real screens, and pointer positions taken back.

#include "platform/screen_scaling.h"

#include <gtest/gtest.h>

namespace vonkel::platform {

// Printed as X geometry in failure messages.
void PrintTo(const PixelRect& r, std::ostream* out) {
  *out << r.width << "x" << r.height << "+" << r.left << "+" << r.top;
}

namespace {

struct PictureCase {
  PixelRect screen;
  PixelRect picture;  // the design screen's place on it
};

class EnlargedPictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(EnlargedPictureTest, FillsTheScreenCentredKeepingItsShape) {
  const ScreenScaling scaling(800, 600, GetParam().screen);
  EXPECT_EQ(scaling.picture(), GetParam().picture);
  EXPECT_EQ(scaling.WindowOnScreen({0, 0, 800, 600}), GetParam().screen)
      << "the menu's window covers the whole screen, bars included";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, EnlargedPictureTest,
    ::testing::Values(PictureCase{{0, 0, 1920, 1080}, {240, 0, 1440, 1080}},
                      PictureCase{{0, 0, 3840, 2160}, {480, 0, 2880, 2160}},
                      PictureCase{{0, 0, 1280, 720}, {160, 0, 960, 720}},
                      PictureCase{{0, 0, 1280, 1024}, {0, 32, 1280, 960}},  // taller than 4:3
                      PictureCase{{0, 0, 1366, 768}, {171, 0, 1024, 768}},  // odd bar widths
                      PictureCase{{0, 0, 800, 600}, {0, 0, 800, 600}},      // no change
                      PictureCase{{100, 50, 1600, 1200}, {100, 50, 1600, 1200}}));  // an offset

TEST(ScreenScalingTest, SmallerWindowsCoverExactlyTheirEnlargedPicture) {
  const ScreenScaling scaling(800, 600, {0, 0, 1920, 1080});
  // A message box in the middle of the design screen.
  const PixelRect box{250, 240, 300, 120};
  EXPECT_EQ(scaling.WindowOnScreen(box), (PixelRect{240 + 450, 432, 540, 216}));
  EXPECT_EQ(scaling.PictureInWindow(box), (PixelRect{0, 0, 540, 216}));
  EXPECT_EQ(scaling.PictureInWindow({0, 0, 800, 600}), (PixelRect{240, 0, 1440, 1080}));
}

struct PointCase {
  int x, y;                // in the menu's window on a 1920x1080 screen
  int design_x, design_y;  // what the window layer gets
};

class PointerBackTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(PointerBackTest, LandsOnTheDesignPixelShownThere) {
  const ScreenScaling scaling(800, 600, {0, 0, 1920, 1080});
  const PixelPoint design = scaling.ToDesign({0, 0, 800, 600}, GetParam().x, GetParam().y);
  EXPECT_EQ(design.x, GetParam().design_x);
  EXPECT_EQ(design.y, GetParam().design_y);
}

INSTANTIATE_TEST_SUITE_P(Points, PointerBackTest,
                         ::testing::Values(PointCase{240, 0, 0, 0},          // first pixel
                                           PointCase{241, 1, 0, 0},          // still the first
                                           PointCase{1679, 1079, 799, 599},  // last pixel
                                           PointCase{1680, 540, 800, 300},   // right bar: outside
                                           PointCase{239, 540, -1, 300},     // left bar: outside
                                           PointCase{240 + 18, 18, 10, 10},
                                           PointCase{960, 540, 400, 300}));  // the middle

TEST(ScreenScalingTest, EveryDesignPixelComesBackFromEveryScreenPixelShowingIt) {
  const ScreenScaling scaling(800, 600, {0, 0, 3840, 2160});
  const PixelRect window{0, 0, 800, 600};
  for (int design_x = 0; design_x < 800; ++design_x) {
    // 3.6 screen pixels a design pixel: the first and the last screen pixel of each.
    const int first = 480 + (design_x * 2880 + 799) / 800;
    const int last = 480 + ((design_x + 1) * 2880 - 1) / 800;
    ASSERT_EQ(scaling.ToDesign(window, first, 0).x, design_x) << first;
    ASSERT_EQ(scaling.ToDesign(window, last, 0).x, design_x) << last;
  }
}

TEST(ScreenScalingTest, APartOfThePictureReachesItsNeighboursButNotTheBars) {
  const ScreenScaling scaling(800, 600, {0, 0, 1920, 1080});
  const PixelRect window{0, 0, 800, 600};
  // Design pixels 100..109 lie on screen 420..437; the filter reaches one design pixel more.
  EXPECT_EQ(scaling.PartInWindow(window, {100, 100, 10, 10}), (PixelRect{240 + 178, 178, 22, 22}));
  EXPECT_EQ(scaling.PartInWindow(window, {0, 0, 800, 600}), (PixelRect{240, 0, 1440, 1080}))
      << "the whole picture, clipped to it";
}

}  // namespace
}  // namespace vonkel::platform
