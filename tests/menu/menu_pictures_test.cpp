// What the menu's screens look like: each screen against one composed independently from the
// built-in pictures at their places, and every click area over the element it stands for.

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/menu_fixture.h"
#include "ui/artwork.h"
#include "ui/canvas.h"

namespace vonkel::menu {
namespace {

using testing::MenuFixture;

constexpr ui::Color kWall = ui::Rgb(0xFF, 0xF3, 0xE0);

// Mean difference per colour channel between the headless screen and a canvas.
double MeanDifference(const std::vector<std::uint32_t>& screen, const ui::Canvas& expected) {
  double total = 0;
  for (size_t i = 0; i < screen.size(); ++i) {
    const ui::Color a = screen[i], b = expected.pixels()[i];
    total += std::abs(ui::RedOf(a) - ui::RedOf(b)) + std::abs(ui::GreenOf(a) - ui::GreenOf(b)) +
             std::abs(ui::BlueOf(a) - ui::BlueOf(b));
  }
  return total / (3.0 * static_cast<double>(screen.size()));
}

void Put(ui::Canvas& canvas, const char* picture, ui::Rect where) {
  canvas.DrawImage(*ui::Artwork(picture), where, canvas.bounds());
}

class MenuPicturesTest : public MenuFixture {
 protected:
  void Save(const char* name) {
    if (const char* folder = std::getenv("VONKEL_SCREENSHOT_DIR")) {
      ui::Canvas shot(800, 600);
      const auto screen = h_.video.Screen();
      for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
          shot.Fill({x, y, 1, 1}, screen[static_cast<size_t>(y) * 800 + x], shot.bounds());
        }
      }
      shot.SavePng(std::string(folder) + "/" + name + ".png");
    }
  }
};

TEST_F(MenuPicturesTest, ClosedDoorScreen) {
  CreateMenu();
  h_.Advance(10);
  ui::Canvas expected(800, 600);
  Put(expected, "menu_door_closed", {0, 0, 800, 600});
  EXPECT_LT(MeanDifference(h_.video.Screen(), expected), 1.0);
  Save("door-closed");
}

TEST_F(MenuPicturesTest, OpenDoorScreen) {
  CreateMenu();
  OpenDoor();
  h_.video.MoveTo(5, 590);  // away from every button, so nothing glows
  h_.Advance(300);
  ui::Canvas expected(800, 600);
  Put(expected, "menu_door_open", {0, 0, 800, 600});
  Put(expected, "menu_volume", {3, 8, 40, 40});
  Put(expected, "menu_sign", {202, 211, 387, 127});
  expected.Fill({269, 392, 88, 77}, kWall, expected.bounds());
  Put(expected, "menu_report_small_1", {269, 393, 88, 76});
  expected.Fill({429, 392, 88, 77}, kWall, expected.bounds());
  Put(expected, "menu_exit_1", {429, 394, 88, 75});
  EXPECT_LT(MeanDifference(h_.video.Screen(), expected), 1.0);
  Save("door-open");
}

TEST_F(MenuPicturesTest, ActivityScreenWithAHighlight) {
  CreateMenu();
  OpenDoor();
  const ui::Point p = MiddleOf(Named("left_arrow"));
  h_.video.Click(p.x, p.y).Wait(10).CloseTopWindow().Wait(10);
  const ui::Point tile = MiddleOf(Tile(5));
  h_.video.MoveTo(tile.x, tile.y).MoveTo(5, 590).Wait(300);
  h_.Run();
  ui::Canvas expected(800, 600);
  Put(expected, "menu_wall", {0, 0, 800, 600});
  Put(expected, "menu_tiles_eng", {96, 141, 617, 362});
  Put(expected, "menu_pic5", {96 + 205, 141 + 181, 205, 180});
  expected.Fill({588, 21, 113, 101}, kWall, expected.bounds());
  Put(expected, "menu_back_1", {588, 22, 113, 100});
  expected.Fill({107, 21, 113, 101}, kWall, expected.bounds());
  Put(expected, "menu_report_1", {107, 22, 113, 100});
  EXPECT_LT(MeanDifference(h_.video.Screen(), expected), 1.0);
  Save("activity-screen");
}

// The box around everything drawn (not wall) inside `r`.
ui::Rect DrawnBox(const ui::Image& image, ui::Rect r) {
  r = r.intersect({0, 0, image.width, image.height});
  int left = r.right(), top = r.bottom(), right = r.left, bottom = r.top;
  for (int y = r.top; y < r.bottom(); ++y) {
    for (int x = r.left; x < r.right(); ++x) {
      const ui::Color c = image.at(x, y);
      if (std::abs(ui::RedOf(c) - 0xFF) + std::abs(ui::GreenOf(c) - 0xF3) +
              std::abs(ui::BlueOf(c) - 0xE0) >
          24) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
      }
    }
  }
  return {left, top, right - left, bottom - top};
}

TEST_F(MenuPicturesTest, EveryTileClickAreaLiesOverItsCard) {
  CreateMenu();
  for (const char* picture : {"menu_tiles_afr", "menu_tiles_eng"}) {
    const ui::ImagePtr tiles = ui::Artwork(picture);
    for (int t = 1; t <= 6; ++t) {
      const ui::Rect area = Tile(t)->bounds();
      // Look a little beyond the click area: the card must not reach out of it...
      const ui::Rect card =
          DrawnBox(*tiles, {area.left - 3, area.top - 3, area.width + 6, area.height + 6});
      EXPECT_EQ(card.intersect(area), card) << picture << " tile " << t << " reaches outside";
      // ...and must fill most of it, so a click anywhere on the card lands in it.
      EXPECT_GT(card.width, area.width * 85 / 100) << picture << " tile " << t;
      EXPECT_GT(card.height, area.height * 85 / 100) << picture << " tile " << t;
    }
  }
}

TEST_F(MenuPicturesTest, ArrowClickAreasLieOverTheArrows) {
  CreateMenu();
  const ui::ImagePtr sign = ui::Artwork("menu_sign");
  const ui::ImagePtr left_lit = ui::Artwork("menu_sign_glow_left");
  const ui::ImagePtr right_lit = ui::Artwork("menu_sign_glow_right");
  // Where a glow picture differs from the plain sign is the lit arrow: it must fall inside
  // that arrow's click area.
  auto lit_inside = [&](const ui::Image& lit, ui::Rect area) {
    int inside = 0, changed = 0;
    for (int y = 0; y < sign->height; ++y) {
      for (int x = 0; x < sign->width; ++x) {
        if (lit.at(x, y) != sign->at(x, y)) {
          ++changed;
          if (area.contains({x, y})) ++inside;
        }
      }
    }
    return changed == 0 ? 0.0 : static_cast<double>(inside) / changed;
  };
  EXPECT_GT(lit_inside(*left_lit, Named("left_arrow")->bounds()), 0.9);
  EXPECT_GT(lit_inside(*right_lit, Named("right_arrow")->bounds()), 0.9);
}

}  // namespace
}  // namespace vonkel::menu
