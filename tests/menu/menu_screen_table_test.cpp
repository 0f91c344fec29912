// Every screen of the menu's table, shown on the menu's own controls: where its controls lie,
// their names, the pictures it names, and that showing it shows exactly its controls whatever
// screen was shown before.

#include "menu/menu_screen_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "menu/menu_controls.h"
#include "menu/menu_screen_shower.h"
#include "support/headless_app.h"
#include "ui/artwork.h"
#include "ui/form.h"
#include "ui/image.h"
#include "ui/picture.h"

namespace vonkel::menu {
namespace {

// Controls that are only places to click, laid over the picture they stand for.
const std::set<std::string> kClickAreas = {"tile1", "tile2", "tile3",       "tile4",
                                           "tile5", "tile6", "right_arrow", "left_arrow"};
// Lit by the pointer, not by a screen (except where a screen lights one).
const std::set<std::string> kPointerLit = {"right_arrow_glow", "left_arrow_glow", "tile_highlight1",
                                           "tile_highlight2",  "tile_highlight3", "tile_highlight4",
                                           "tile_highlight5",  "tile_highlight6"};

bool Inside(const ui::Rect& inner, const ui::Rect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top &&
         inner.left + inner.width <= outer.left + outer.width &&
         inner.top + inner.height <= outer.top + outer.height;
}

// The menu's controls on a bare form, with a shower that notes the cues it plays.
struct ShownMenu {
  explicit ShownMenu(bool report_buttons)
      : form(h.app, "menu_window"),
        controls(BuildMenuControls(form)),
        shower(form, report_buttons, [this](const std::string& cue) { cues.push_back(cue); }) {}

  std::vector<std::string> Showing() const {
    std::vector<std::string> names;
    for (const ui::Control* c : form.components()) {
      if (c->Showing()) names.push_back(c->name());
    }
    return names;
  }
  static bool ScreenControlled(const ui::Control* control) {
    const auto names = ScreenControlledNames();
    return std::find(names.begin(), names.end(), control->name()) != names.end();
  }
  // True when `control` lies in (or is) a screen-decided control, and every such control it
  // lies in is among `shown`.
  static bool InsideShown(const ui::Control* control, const std::set<std::string>& shown) {
    bool inside = false;
    for (const ui::Control* c = control; c != nullptr; c = c->parent()) {
      if (!ScreenControlled(c)) continue;
      if (!shown.count(c->name())) return false;
      inside = true;
    }
    return inside;
  }

  testing::HeadlessApp h;
  ui::Form form;
  MenuControls controls;
  std::vector<std::string> cues;
  ScreenShower shower;
};

TEST(MenuScreenTableTest, EveryScreenIsListedOnceAndNamesOnlyScreenControlledControls) {
  const auto names = ScreenControlledNames();
  std::set<std::string_view> screen_names;
  std::set<MenuScreen> screens;
  for (const ScreenLayout& layout : MenuScreens()) {
    SCOPED_TRACE(std::string(layout.name));
    EXPECT_TRUE(screens.insert(layout.screen).second) << "listed twice";
    EXPECT_TRUE(screen_names.insert(layout.name).second) << "a second screen of this name";
    EXPECT_EQ(&LayoutOf(layout.screen), &layout);
    std::set<std::string_view> shown;
    for (const ScreenControl& c : layout.shown) {
      EXPECT_TRUE(shown.insert(c.name).second) << c.name << " named twice";
      EXPECT_NE(std::find(names.begin(), names.end(), c.name), names.end())
          << c.name << " is not decided by the screens";
    }
    for (const std::string_view glow : layout.lit) {
      EXPECT_TRUE(kPointerLit.count(std::string(glow))) << glow;
    }
  }
  EXPECT_EQ(screens.size(), 10u);
}

TEST(MenuScreenTableTest, EveryBackgroundIsABuiltInPictureOfTheWholeScreen) {
  const std::vector<std::string_view> built_in = ui::ArtworkNames();
  for (const ScreenLayout& layout : MenuScreens()) {
    SCOPED_TRACE(std::string(layout.name));
    ASSERT_NE(std::find(built_in.begin(), built_in.end(), layout.background), built_in.end())
        << layout.background;
    const ui::ImagePtr picture = ui::Artwork(layout.background);
    EXPECT_EQ(picture->width, 800);
    EXPECT_EQ(picture->height, 600);
    // Decoding it draws no error.
    EXPECT_NO_THROW(picture->at(400, 300));
  }
}

TEST(MenuScreenTableTest, EveryControlHasANameOfItsOwnItsPictureAndLiesOnTheScreen) {
  ShownMenu menu(true);
  std::map<std::string, int> count;
  for (const ui::Control* c : menu.form.components()) {
    ++count[c->name()];
    // The figure walks in from beyond the right edge; everything else stays on the screen.
    if (c->name() != "walking_figure") {
      EXPECT_TRUE(Inside(c->FormBounds(), {0, 0, 800, 600})) << c->name();
    }
    // Every picture control but the click areas has its built-in picture, shown or not.
    if (const auto* picture = dynamic_cast<const ui::Picture*>(c);
        picture != nullptr && !kClickAreas.count(c->name())) {
      EXPECT_NE(picture->picture(), nullptr) << c->name();
    }
  }
  for (const auto& [name, n] : count) EXPECT_EQ(n, 1) << name;
  for (const std::string_view name : ScreenControlledNames()) {
    EXPECT_EQ(count.count(std::string(name)), 1u) << name;
  }
}

struct Setting {
  const char* label;
  bool report_buttons;
};
void PrintTo(const Setting& setting, std::ostream* os) {
  *os << setting.label;
}

class MenuScreenShownTest : public ::testing::TestWithParam<Setting> {};

// Each screen after each other one: whatever came before, exactly this screen's controls show.
TEST_P(MenuScreenShownTest, ShowsExactlyItsControlsInsideTheScreenWithTheirPictures) {
  const bool report_buttons = GetParam().report_buttons;
  for (const ScreenLayout& before : MenuScreens()) {
    for (const ScreenLayout& layout : MenuScreens()) {
      SCOPED_TRACE(std::string(before.name) + " then " + std::string(layout.name));
      ShownMenu menu(report_buttons);
      menu.shower.Show(before.screen);
      menu.cues.clear();
      menu.shower.Show(layout.screen);
      EXPECT_EQ(menu.shower.shown(), layout.screen);

      std::set<std::string> expected;
      for (const ScreenControl& c : layout.shown) {
        if (report_buttons || !c.report_button) expected.insert(std::string(c.name));
      }
      std::set<std::string> lit(layout.lit.begin(), layout.lit.end());
      for (const ui::Control* c : menu.form.components()) {
        const std::string name = c->name();
        if (kPointerLit.count(name) && !lit.count(name)) continue;
        if (ShownMenu::ScreenControlled(c)) {
          EXPECT_EQ(c->visible(), expected.count(name) == 1) << name;
        }
        // Shown: the controls the screen names, and what lies in them (the sign, the tiles'
        // click areas, the buttons), but nothing in a control it leaves hidden.
        EXPECT_EQ(c->Showing(), ShownMenu::InsideShown(c, expected)) << name;
        if (!c->Showing()) continue;
        // The figure walks in from the right edge: it starts partly on the screen.
        if (name == "walking_figure") {
          EXPECT_LT(c->FormBounds().left, 800);
        } else {
          EXPECT_TRUE(Inside(c->FormBounds(), {0, 0, 800, 600}))
              << name << " at " << c->FormBounds().left << "," << c->FormBounds().top;
        }
        if (const auto* picture = dynamic_cast<const ui::Picture*>(c);
            picture != nullptr && !kClickAreas.count(name)) {
          EXPECT_NE(picture->picture(), nullptr) << name << " shows no picture";
        }
      }
      EXPECT_EQ(menu.controls.background->picture(), ui::Artwork(layout.background));
      if (layout.cue.empty()) {
        EXPECT_TRUE(menu.cues.empty());
      } else {
        EXPECT_EQ(menu.cues, std::vector<std::string>{std::string(layout.cue)});
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ReportButtons, MenuScreenShownTest,
                         ::testing::Values(Setting{"Shown", true}, Setting{"Hidden", false}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vonkel::menu
