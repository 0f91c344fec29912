#include "ui/letter_cell.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/headless_app.h"
#include "ui/font.h"
#include "ui/form.h"

namespace vonkel::ui {
namespace {

using testing::HeadlessApp;

// A letter cell of the name screen's size, alone on a pale blue form.
class LetterCellTest : public ::testing::Test {
 protected:
  static constexpr Rect kCell{10, 10, 26, 28};
  static constexpr Color kGround = Rgb(200, 230, 255);

  LetterCellTest() {
    form_.SetFormBounds({0, 0, 50, 50});
    form_.color = kGround;
    cell_ = Make<LetterCell>(&form_, "cell");
    cell_->SetBounds(kCell);
  }

  Canvas Render() {
    Canvas canvas(50, 50);
    form_.PaintTree(canvas, {0, 0}, canvas.bounds());
    return canvas;
  }

  // The smallest rectangle holding every pixel darker than mid grey.
  static Rect InkBounds(const Canvas& canvas) {
    int left = canvas.width(), top = canvas.height(), right = -1, bottom = -1;
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) {
        const Color c = canvas.at(x, y);
        if (RedOf(c) + GreenOf(c) + BlueOf(c) >= 3 * 100) continue;
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
    }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
  }

  HeadlessApp h_;
  Form form_{h_.app, "form"};
  LetterCell* cell_ = nullptr;
};

TEST_F(LetterCellTest, WhiteRectangleWithTwoPixelSilverBorderAndNoShadow) {
  const Canvas canvas = Render();
  EXPECT_EQ(cell_->fill(), kWhite);
  for (int inset : {0, 1}) {
    EXPECT_EQ(canvas.at(kCell.left + inset, kCell.top + 10), kSilver) << inset;
    EXPECT_EQ(canvas.at(kCell.right() - 1 - inset, kCell.top + 10), kSilver) << inset;
    EXPECT_EQ(canvas.at(kCell.left + 10, kCell.top + inset), kSilver) << inset;
    EXPECT_EQ(canvas.at(kCell.left + 10, kCell.bottom() - 1 - inset), kSilver) << inset;
  }
  EXPECT_EQ(canvas.at(kCell.left + 2, kCell.top + 2), kWhite);
  EXPECT_EQ(canvas.at(kCell.right() - 3, kCell.bottom() - 3), kWhite);
  // Nothing is drawn outside the rectangle: no shadow below or to the right.
  EXPECT_EQ(canvas.at(kCell.right(), kCell.bottom()), kGround);
  EXPECT_EQ(canvas.at(kCell.right() + 1, kCell.top + 5), kGround);
  EXPECT_EQ(canvas.at(kCell.left + 5, kCell.bottom() + 1), kGround);
  EXPECT_TRUE(InkBounds(canvas).empty());
}

TEST_F(LetterCellTest, FillChangesTheInsideOnlyAndRedraws) {
  Form shown(h_.app, "shown");
  shown.SetFormBounds({0, 0, 50, 50});
  auto* cell = Make<LetterCell>(&shown, "cell");
  cell->SetBounds(kCell);
  shown.Show();
  h_.app.PaintDirtyForms();
  ASSERT_FALSE(shown.has_dirty_areas());

  cell->SetFill(kRed);
  EXPECT_EQ(cell->fill(), kRed);
  EXPECT_TRUE(shown.has_dirty_areas());
  h_.app.PaintDirtyForms();
  EXPECT_EQ(shown.canvas().at(kCell.left + 5, kCell.top + 5), kRed);
  EXPECT_EQ(shown.canvas().at(kCell.left + 1, kCell.top + 5), kSilver);

  // Setting the same fill again leaves nothing to redraw.
  cell->SetFill(kRed);
  EXPECT_FALSE(shown.has_dirty_areas());
}

TEST_F(LetterCellTest, CaptionIsCentredBlackBoldAtCharacterHeight19) {
  Font* bold = Font::Get(FontFace::kSansBold);
  ASSERT_NE(bold, nullptr) << "Liberation Sans Bold is not installed";
  cell_->SetCaption("H");
  const Rect ink = InkBounds(Render());
  ASSERT_FALSE(ink.empty());
  // A capital H of a 19-pixel em is about 14 pixels tall in Liberation Sans (cap height 0.73).
  EXPECT_NEAR(ink.height, 14, 1);
  // Centred within a pixel both ways (the glyph sits on the line box, centred in the cell).
  const int ink_centre_x2 = 2 * ink.left + ink.width;
  const int cell_centre_x2 = 2 * kCell.left + kCell.width;
  EXPECT_NEAR(ink_centre_x2, cell_centre_x2, 2);
  EXPECT_NEAR(2 * ink.top + ink.height, 2 * kCell.top + kCell.height, 4);
  // Bold: more ink than the regular face puts down for the same letter at the same height.
  const Canvas canvas = Render();
  Canvas regular(50, 50, kWhite);
  Font* regular_face = Font::Get(FontFace::kSans);
  ASSERT_NE(regular_face, nullptr);
  regular_face->DrawText(regular, "H", 10, 10, LetterCell::kCaptionEm, kBlack, regular.bounds());
  auto ink_of = [](const Canvas& c, const Rect& area) {
    long total = 0;
    for (int y = area.top; y < area.bottom(); ++y) {
      for (int x = area.left; x < area.right(); ++x) total += 255 - RedOf(c.at(x, y));
    }
    return total;
  };
  const Rect inside{kCell.left + 2, kCell.top + 2, kCell.width - 4, kCell.height - 4};
  EXPECT_GT(ink_of(canvas, inside) * 10, ink_of(regular, regular.bounds()) * 13);
  // The darkest pixel is black: the window-text colour.
  Color darkest = kWhite;
  for (int y = inside.top; y < inside.bottom(); ++y) {
    for (int x = inside.left; x < inside.right(); ++x) {
      if (RedOf(canvas.at(x, y)) < RedOf(darkest)) darkest = canvas.at(x, y);
    }
  }
  EXPECT_EQ(darkest, kBlack);
}

TEST_F(LetterCellTest, EmptyCaptionDrawsNoText) {
  cell_->SetCaption("j");
  ASSERT_FALSE(InkBounds(Render()).empty());
  cell_->SetCaption("");
  EXPECT_TRUE(InkBounds(Render()).empty());
}

}  // namespace
}  // namespace vonkel::ui
