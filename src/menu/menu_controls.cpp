// The controls of the menu window, in their stacking order from bottom to top.

#include "menu/mainmenuunit_v2.h"
#include "ui/artwork.h"

namespace vonkel::menu {

namespace {

// The wall colour the button pictures are drawn on; the holder panels show it above them.
constexpr ui::Color kWallColour = ui::Rgb(0xFF, 0xF3, 0xE0);

ui::ImagePtr BuiltIn(const std::string& name) {
  return ui::ArtworkBytes(name).empty() ? nullptr : ui::Artwork(name);
}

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

ui::Panel* MakePanel(ui::Control* parent, const char* name, ui::Rect bounds) {
  auto* panel = ui::Make<ui::Panel>(parent, name);
  panel->SetBounds(bounds);
  panel->caption = " ";
  panel->color = kWallColour;
  panel->SetVisible(false);
  return panel;
}

ui::MorphButton* MakeMorphButton(ui::Control* parent, const char* name, ui::Rect bounds,
                                 const std::string& pictures) {
  auto* button = ui::Make<ui::MorphButton>(parent, name);
  button->SetBounds(bounds);
  button->SetPictures(BuiltIn(pictures + "_1"), BuiltIn(pictures + "_2"));
  button->MorphRate = 250;
  button->StretchToFit = false;
  return button;
}

}  // namespace

void Tmenuform::BuildControls() {
  backimage = MakePicture(this, "backimage", {0, 0, 800, 600}, true, "menu_door_closed");
  backimage->autosize = true;
  backimage->on_mouse_move = [this](int, int) { backimageMouseMove(); };

  // The intro figure; its own frame animation is off, so its first frame shows.
  AnimateIm = MakePicture(this, "AnimateIm", {768, 280, 211, 319}, false);
  AnimateIm->autosize = true;
  AnimateIm->SetPicture(BuiltIn("menu_walker"));

  // Holders of the other backgrounds: never shown, only copied into backimage.
  dooropenimage = MakePicture(this, "dooropenimage", {320, 0, 73, 57}, false, "menu_door_open");
  blankwall = MakePicture(this, "blankwall", {264, 0, 49, 57}, false, "menu_wall");

  mutebut = MakePicture(this, "mutebut", {3, 8, 40, 40}, false, "menu_volume");
  mutebut->autosize = true;
  mutebut->cursor = platform::CursorShape::kHand;
  mutebut->on_click = [this] { mutebutClick(); };

  optionspanel = MakePanel(this, "optionspanel", {96, 141, 617, 362});
  afroptionspanel =
      MakePicture(optionspanel, "afroptionspanel", {0, 0, 617, 362}, false, "menu_tiles_afr", true);
  engoptionspanel =
      MakePicture(optionspanel, "engoptionspanel", {0, 0, 617, 362}, false, "menu_tiles_eng", true);
  const ui::Rect highlight[7] = {{},
                                 {1, 0, 203, 179},
                                 {207, 0, 204, 178},
                                 {413, 0, 204, 179},
                                 {1, 182, 204, 177},
                                 {205, 181, 205, 180},
                                 {412, 182, 204, 179}};
  for (int t = 1; t <= 6; ++t) {
    const std::string name = "pic" + std::to_string(t);
    pic[t] = MakePicture(optionspanel, name.c_str(), highlight[t], false, "menu_" + name, true);
    pic[t]->tag = t;
  }
  const ui::Rect click_area[7] = {{},
                                  {1, 1, 201, 177},
                                  {206, 0, 201, 177},
                                  {413, 0, 201, 177},
                                  {-1, 186, 201, 177},
                                  {208, 193, 201, 177},
                                  {416, 185, 201, 177}};
  for (int t = 1; t <= 6; ++t) {
    const std::string name = "Image" + std::to_string(t + 4);
    tile[t] = MakeClickArea(optionspanel, name.c_str(), click_area[t], t);
    ui::Control* sender = tile[t];
    tile[t]->on_mouse_move = [this, sender](int, int) { Image5MouseMove(sender); };
    tile[t]->on_click = [this, t] { TileClick(t); };
    tile[t]->on_double_click = [this, t] { TileClick(t); };
  }

  arrowpanel = MakePanel(this, "arrowpanel", {202, 211, 387, 127});
  Image4 = MakePicture(arrowpanel, "Image4", {0, 0, 387, 127}, true, "menu_sign", true);
  pylglowlinks =
      MakePicture(arrowpanel, "pylglowlinks", {0, 0, 387, 127}, false, "menu_sign_glow_left", true);
  pylglowregs =
      MakePicture(arrowpanel, "pylglowregs", {0, 0, 387, 127}, false, "menu_sign_glow_right", true);
  pylkiesregs = MakeClickArea(arrowpanel, "pylkiesregs", {184, 15, 187, 97});
  pylkiesregs->on_mouse_move = [this](int, int) { pylkiesregsMouseMove(); };
  pylkiesregs->on_click = [this] { pylkiesregsClick(); };
  pylkiesregs->on_double_click = [this] { pylkiesregsClick(); };
  pylkieslinks = MakeClickArea(arrowpanel, "pylkieslinks", {13, 15, 162, 97});
  pylkieslinks->on_mouse_move = [this](int, int) { pylkieslinksMouseMove(); };
  pylkieslinks->on_click = [this] { pylkieslinksClick(); };
  pylkieslinks->on_double_click = [this] { pylkieslinksClick(); };

  backbutpanel = MakePanel(this, "backbutpanel", {588, 21, 113, 101});
  BSMorphButton3 = MakeMorphButton(backbutpanel, "BSMorphButton3", {0, 1, 113, 100}, "menu_back");
  BSMorphButton3->on_click = [this] { BSMorphButton3Click(); };

  reportbutpanel = MakePanel(this, "reportbutpanel", {107, 21, 113, 101});
  reportbut = MakeMorphButton(reportbutpanel, "reportbut", {0, 1, 113, 100}, "menu_report");
  reportbut->on_click = [this] { reportbutClick(); };

  reportpanel2 = MakePanel(this, "reportpanel2", {269, 392, 88, 77});
  verslagbut2 = MakeMorphButton(reportpanel2, "verslagbut2", {0, 1, 88, 76}, "menu_report_small");
  verslagbut2->on_click = [this] { verslagbut2Click(); };

  exitpanel = MakePanel(this, "exitpanel", {429, 392, 88, 77});
  exitbut = MakeMorphButton(exitpanel, "exitbut", {0, 2, 88, 75}, "menu_exit");
  exitbut->on_click = [this] { exitbutClick(); };
}

}  // namespace vonkel::menu
