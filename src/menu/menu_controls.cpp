// The controls of the menu window, in their stacking order from bottom to top.

#include "menu/menu_window.h"
#include "ui/artwork.h"

namespace vonkel::menu {

namespace {

// The wall colour the button pictures are drawn on; the holder panels show it above them.
constexpr ui::Color kWallColour = ui::Rgb(0xFF, 0xF3, 0xE0);

// A name without artwork bytes gives null here instead of reaching ui::Artwork, so callers may
// pass a null picture on to the control.
ui::ImagePtr BuiltIn(const std::string& name) {
  return ui::ArtworkBytes(name).empty() ? nullptr : ui::Artwork(name);
}

// An empty picture name leaves SetPicture uncalled, which is how click areas and the walking
// figure start without a picture. A name that has no artwork still calls it, with null.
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
  auto* area = MakePicture(parent, name, bounds, true);
  area->tag = tag;
  area->cursor = platform::CursorShape::kHand;
  return area;
}

// Hidden at first, whatever the children's own flags say: the sign is created visible yet appears
// only once OpenDoor shows its panel.
ui::Panel* MakePanel(ui::Control* parent, const char* name, ui::Rect bounds) {
  auto* panel = ui::Make<ui::Panel>(parent, name);
  panel->SetBounds(bounds);
  panel->caption = " ";
  panel->color = kWallColour;
  panel->SetVisible(false);
  return panel;
}

// The last argument is a stem for two artworks: "menu_back" loads "menu_back_1" and "menu_back_2",
// passed on in that order.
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

// Moving a block changes what covers what. Bounds read left, top, width, height, and a child's are
// relative to its panel. Positions suit the 800 by 600 window that StartUp sets, not the smaller
// design size in force when the constructor calls this.
void MenuWindow::BuildControls() {
  background_ = MakePicture(this, "background", {0, 0, 800, 600}, true, kFirstScreenArtwork);
  background_->autosize = true;
  background_->on_mouse_move = [this](int, int) { PointerOverBackground(); };

  // The intro figure; its own frame animation is off, so its first frame shows.
  walking_figure_ = MakePicture(this, "walking_figure", {768, 280, 211, 319}, false);
  walking_figure_->autosize = true;
  walking_figure_->SetPicture(BuiltIn("menu_walker"));

  // Holders of the other backgrounds: never shown, only copied into backimage.
  open_door_picture_ =
      MakePicture(this, "open_door_picture", {320, 0, 73, 57}, false, "menu_door_open");
  wall_picture_ = MakePicture(this, "wall_picture", {264, 0, 49, 57}, false, "menu_wall");

  volume_button_ = MakePicture(this, "volume_button", {3, 8, 40, 40}, false, "menu_volume");
  volume_button_->autosize = true;
  volume_button_->cursor = platform::CursorShape::kHand;
  volume_button_->on_click = [this] { VolumeButtonClicked(); };

  tiles_panel_ = MakePanel(this, "tiles_panel", {96, 141, 617, 362});
  // Both language versions fill the panel, so ChooseLanguage has to hide one as it shows the
  // other; the English picture, being on top, would otherwise cover the Afrikaans one.
  afrikaans_tiles_ =
      MakePicture(tiles_panel_, "afrikaans_tiles", {0, 0, 617, 362}, false, "menu_tiles_afr", true);
  english_tiles_ =
      MakePicture(tiles_panel_, "english_tiles", {0, 0, 617, 362}, false, "menu_tiles_eng", true);
  // Entry 0 is a filler so that the tile number serves as the index. Tiles 1 to 3 form the upper
  // row and 4 to 6 the lower.
  const ui::Rect highlight[7] = {{},
                                 {1, 0, 203, 179},
                                 {207, 0, 204, 178},
                                 {413, 0, 204, 179},
                                 {1, 182, 204, 177},
                                 {205, 181, 205, 180},
                                 {412, 182, 204, 179}};
  for (int t = 1; t <= 6; ++t) {
    const std::string name = "tile_highlight" + std::to_string(t);
    tile_highlight_[t] = MakePicture(tiles_panel_, name.c_str(), highlight[t], false,
                                     "menu_pic" + std::to_string(t), true);
    tile_highlight_[t]->tag = t;
  }
  // The areas leave gaps: tile 1 ends at 1 + 201 = 202 and tile 2 starts at 206, so a pointer
  // between them reaches neither. All six are created after the highlights and lie above them, so
  // a highlight that shows does not cover its click area.
  const ui::Rect click_area[7] = {{},
                                  {1, 1, 201, 177},
                                  {206, 0, 201, 177},
                                  {413, 0, 201, 177},
                                  {-1, 186, 201, 177},
                                  {208, 193, 201, 177},
                                  {416, 185, 201, 177}};
  for (int t = 1; t <= 6; ++t) {
    const std::string name = "tile" + std::to_string(t);
    tile_area_[t] = MakeClickArea(tiles_panel_, name.c_str(), click_area[t], t);
    // The tile number is captured by value, because the handlers run after the loop variable is
    // gone.
    tile_area_[t]->on_mouse_move = [this, t](int, int) { PointerOverTile(t); };
    tile_area_[t]->on_click = [this, t] { TileClicked(t); };
    tile_area_[t]->on_double_click = [this, t] { TileClicked(t); };
  }

  sign_panel_ = MakePanel(this, "sign_panel", {202, 211, 387, 127});
  sign_ = MakePicture(sign_panel_, "sign", {0, 0, 387, 127}, true, "menu_sign", true);
  // Each glow is as large as the whole sign, so the two overlap completely; the pointer handlers
  // show one only while hiding the other.
  left_arrow_glow_ = MakePicture(sign_panel_, "left_arrow_glow", {0, 0, 387, 127}, false,
                                 "menu_sign_glow_left", true);
  right_arrow_glow_ = MakePicture(sign_panel_, "right_arrow_glow", {0, 0, 387, 127}, false,
                                  "menu_sign_glow_right", true);
  // Created after the glows, so the click areas stay on top while a glow shows.
  right_arrow_ = MakeClickArea(sign_panel_, "right_arrow", {184, 15, 187, 97});
  right_arrow_->on_mouse_move = [this](int, int) { PointerOverRightArrow(); };
  right_arrow_->on_click = [this] { RightArrowClicked(); };
  right_arrow_->on_double_click = [this] { RightArrowClicked(); };
  left_arrow_ = MakeClickArea(sign_panel_, "left_arrow", {13, 15, 162, 97});
  left_arrow_->on_mouse_move = [this](int, int) { PointerOverLeftArrow(); };
  left_arrow_->on_click = [this] { LeftArrowClicked(); };
  left_arrow_->on_double_click = [this] { LeftArrowClicked(); };

  back_button_panel_ = MakePanel(this, "back_button_panel", {588, 21, 113, 101});
  back_button_ = MakeFadingButton(back_button_panel_, "back_button", {0, 1, 113, 100}, "menu_back");
  back_button_->on_click = [this] { BackButtonClicked(); };

  activity_report_panel_ = MakePanel(this, "activity_report_panel", {107, 21, 113, 101});
  activity_report_button_ = MakeFadingButton(activity_report_panel_, "activity_report_button",
                                             {0, 1, 113, 100}, "menu_report");
  activity_report_button_->on_click = [this] { ReportButtonClicked(); };

  // Shown and hidden together with the sign and the exit button, while the larger report button
  // goes with the tiles.
  door_report_panel_ = MakePanel(this, "door_report_panel", {269, 392, 88, 77});
  door_report_button_ = MakeFadingButton(door_report_panel_, "door_report_button", {0, 1, 88, 76},
                                         "menu_report_small");
  door_report_button_->on_click = [this] { ReportButtonClicked(); };

  exit_panel_ = MakePanel(this, "exit_panel", {429, 392, 88, 77});
  exit_button_ = MakeFadingButton(exit_panel_, "exit_button", {0, 2, 88, 75}, "menu_exit");
  exit_button_->on_click = [this] { ExitButtonClicked(); };
}

}  // namespace vonkel::menu
