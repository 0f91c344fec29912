#pragma once
// The controls of the menu window, built in their stacking order; which of them each screen
// shows is in menu_screen_table.

#include <array>

#include "menu/menu_screen_table.h"
#include "ui/fading_button.h"
#include "ui/form.h"
#include "ui/picture.h"

namespace vonkel::menu {

inline constexpr int kTileCount = 6;

// The controls the menu's handlers are attached to; the form owns them all.
struct MenuControls {
  ui::Picture* background = nullptr;
  ui::Picture* walking_figure = nullptr;
  ui::Picture* volume_button = nullptr;
  // Indexed by tile, 1 to 6; index 0 is unused.
  std::array<ui::Picture*, kTileCount + 1> tile_highlight{};
  std::array<ui::Picture*, kTileCount + 1> tile_area{};
  ui::Picture* left_arrow_glow = nullptr;
  ui::Picture* right_arrow_glow = nullptr;
  ui::Picture* right_arrow = nullptr;
  ui::Picture* left_arrow = nullptr;
  ui::FadingButton* back_button = nullptr;
  ui::FadingButton* activity_report_button = nullptr;
  ui::FadingButton* door_report_button = nullptr;
  ui::FadingButton* exit_button = nullptr;
};

// Builds the controls on `form`, the closed door showing; no handler is attached.
MenuControls BuildMenuControls(ui::Form& form);

}  // namespace vonkel::menu
