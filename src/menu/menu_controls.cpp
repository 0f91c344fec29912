// The controls of the menu window, in their stacking order from bottom to top.

#include "menu/menu_controls.h"

#include <string>

#include "ui/artwork.h"
#include "ui/panel.h"

namespace vonkel::menu {

namespace {

// The wall colour the button pictures are drawn on; the holder panels show it above them.
constexpr ui::Color kWallColour = ui::Rgb(0xFF, 0xF3, 0xE0);

// Looks at the artwork's bytes first and gives null for a name that has none, so a picture that
// was not built in yields an empty pointer and ui::Artwork is never asked for it.
ui::ImagePtr BuiltIn(const std::string& name) {
  return ui::ArtworkBytes(name).empty() ? nullptr : ui::Artwork(name);
}

// An empty picture name skips SetPicture altogether, while a name without artwork hands it a null
// picture. Controls are stacked in the order of these calls, so moving a call changes what covers
// what.
ui::Picture* MakePicture(ui::Control* parent, const char* name, ui::Rect bounds, bool visible,
                         const std::string& picture = {}, bool stretch = false) {
  auto* p = ui::Make<ui::Picture>(parent, name);
  p->SetBounds(bounds);
  p->stretch = stretch;
  if (!picture.empty()) p->SetPicture(BuiltIn(picture));
  p->SetVisible(visible);
  return p;
}

// A picture control without a picture of its own, laid over what it stands for.
ui::Picture* MakeClickArea(ui::Control* parent, const char* name, ui::Rect bounds, int tag = 0) {
  // The area is itself visible from the start, although the panel that holds it starts hidden.
  auto* area = MakePicture(parent, name, bounds, true);
  area->tag = tag;
  area->cursor = platform::CursorShape::kHand;
  return area;
}

// Every panel starts hidden, whatever the visibility of its children, so later code has to show
// it.
ui::Panel* MakePanel(ui::Control* parent, const char* name, ui::Rect bounds) {
  auto* panel = ui::Make<ui::Panel>(parent, name);
  panel->SetBounds(bounds);
  panel->caption = " ";
  panel->color = kWallColour;
  panel->SetVisible(false);
  return panel;
}

// Takes the common stem of two artwork names: "menu_back" loads "menu_back_1" and "menu_back_2".
ui::FadingButton* MakeFadingButton(ui::Control* parent, const char* name, ui::Rect bounds,
                                   const std::string& pictures) {
  auto* button = ui::Make<ui::FadingButton>(parent, name);
  button->SetBounds(bounds);
  button->SetPictures(BuiltIn(pictures + "_1"), BuiltIn(pictures + "_2"));
  button->fade_duration_ms = 250;
  button->stretch_to_fit = false;
  return button;
}

}  // namespace

// Panels and picture holders live only in local variables or are dropped here; the result carries
// just the controls assigned to it.
MenuControls BuildMenuControls(ui::Form& form) {
  MenuControls controls;
  ui::Form* const window = &form;
  controls.background =
      MakePicture(window, "background", {0, 0, 800, 600}, true, kFirstScreenArtwork);
  controls.background->autosize = true;

  // The intro figure; its own frame animation is off, so its first frame shows.
  controls.walking_figure = MakePicture(window, "walking_figure", {768, 280, 211, 319}, false);
  controls.walking_figure->autosize = true;
  controls.walking_figure->SetPicture(BuiltIn("menu_walker"));

  // Holders of the other backgrounds: never shown, they keep those pictures decoded.
  MakePicture(window, "open_door_picture", {320, 0, 73, 57}, false, "menu_door_open");
  MakePicture(window, "wall_picture", {264, 0, 49, 57}, false, "menu_wall");

  controls.volume_button =
      MakePicture(window, "volume_button", {3, 8, 40, 40}, false, "menu_volume");
  controls.volume_button->autosize = true;
  controls.volume_button->cursor = platform::CursorShape::kHand;

  ui::Panel* tiles_panel = MakePanel(window, "tiles_panel", {96, 141, 617, 362});
  // Both language sheets fill the panel and start hidden, so one of them must be shown along with
  // the panel.
  MakePicture(tiles_panel, "afrikaans_tiles", {0, 0, 617, 362}, false, "menu_tiles_afr", true);
  MakePicture(tiles_panel, "english_tiles", {0, 0, 617, 362}, false, "menu_tiles_eng", true);
  // Entry 0 is an empty filler so that a tile's number is its index. Positions count from the
  // panel's corner: tile 2 at 207 lies at 96 + 207 = 303 in the window.
  const ui::Rect highlight[kTileCount + 1] = {{},
                                              {1, 0, 203, 179},
                                              {207, 0, 204, 178},
                                              {413, 0, 204, 179},
                                              {1, 182, 204, 177},
                                              {205, 181, 205, 180},
                                              {412, 182, 204, 179}};
  for (int t = 1; t <= kTileCount; ++t) {
    const std::string name = "tile_highlight" + std::to_string(t);
    controls.tile_highlight[t] = MakePicture(tiles_panel, name.c_str(), highlight[t], false,
                                             "menu_pic" + std::to_string(t), true);
    // The highlight carries the same number as its click area, which ties the two together.
    controls.tile_highlight[t]->tag = t;
  }
  // These differ slightly from the highlights and need not stay inside the panel: tile 4 begins at
  // -1, and tile 5 ends at 193 + 177 = 370, below the panel's height of 362.
  const ui::Rect click_area[kTileCount + 1] = {{},
                                               {1, 1, 201, 177},
                                               {206, 0, 201, 177},
                                               {413, 0, 201, 177},
                                               {-1, 186, 201, 177},
                                               {208, 193, 201, 177},
                                               {416, 185, 201, 177}};
  // Made after the highlights, so that a shown highlight lies beneath its click area and not over
  // it.
  for (int t = 1; t <= kTileCount; ++t) {
    const std::string name = "tile" + std::to_string(t);
    controls.tile_area[t] = MakeClickArea(tiles_panel, name.c_str(), click_area[t], t);
  }

  ui::Panel* sign_panel = MakePanel(window, "sign_panel", {202, 211, 387, 127});
  MakePicture(sign_panel, "sign", {0, 0, 387, 127}, true, "menu_sign", true);
  // Each glow covers the whole sign, not just its arrow, so showing one overlays the full picture.
  controls.left_arrow_glow = MakePicture(sign_panel, "left_arrow_glow", {0, 0, 387, 127}, false,
                                         "menu_sign_glow_left", true);
  controls.right_arrow_glow = MakePicture(sign_panel, "right_arrow_glow", {0, 0, 387, 127}, false,
                                          "menu_sign_glow_right", true);
  // The arrows come last to lie above both glows. The left one ends at 13 + 162 = 175 and the
  // right one starts at 184, so the 9 pixels between belong to neither.
  controls.right_arrow = MakeClickArea(sign_panel, "right_arrow", {184, 15, 187, 97});
  controls.left_arrow = MakeClickArea(sign_panel, "left_arrow", {13, 15, 162, 97});

  ui::Panel* back_button_panel = MakePanel(window, "back_button_panel", {588, 21, 113, 101});
  controls.back_button =
      MakeFadingButton(back_button_panel, "back_button", {0, 1, 113, 100}, "menu_back");

  ui::Panel* activity_report_panel =
      MakePanel(window, "activity_report_panel", {107, 21, 113, 101});
  controls.activity_report_button = MakeFadingButton(
      activity_report_panel, "activity_report_button", {0, 1, 113, 100}, "menu_report");

  // This panel and the exit panel lie within the area of the tiles panel (141 to 503 down the
  // window) and are made later, so they cover it wherever both are shown.
  ui::Panel* door_report_panel = MakePanel(window, "door_report_panel", {269, 392, 88, 77});
  controls.door_report_button = MakeFadingButton(door_report_panel, "door_report_button",
                                                 {0, 1, 88, 76}, "menu_report_small");

  ui::Panel* exit_panel = MakePanel(window, "exit_panel", {429, 392, 88, 77});
  controls.exit_button = MakeFadingButton(exit_panel, "exit_button", {0, 2, 88, 75}, "menu_exit");
  return controls;
}

}  // namespace vonkel::menu
