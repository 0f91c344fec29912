/*
 * Applies a row of the screen table to the form. Show looks up the layout, plays its cue, changes
 * the background picture if needed, then sets the visibility of the screen-controlled controls and
 * lights the glows. Controls are found by name at each call, and a missing one throws
 * std::logic_error.
 */
#include "menu/menu_screen_shower.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "ui/form.h"
#include "ui/image.h"
#include "ui/picture.h"

namespace vonkel::menu {

namespace {
ui::Control& Find(const ui::Form& form, std::string_view name) {
  ui::Control* control = form.FindComponent(std::string(name));
  if (control == nullptr) throw std::logic_error("the menu has no control " + std::string(name));
  return *control;
}
}  // namespace

ScreenShower::ScreenShower(ui::Form& form, bool report_buttons,
                           std::function<void(const std::string& cue)> play_cue)
    : form_(form), report_buttons_(report_buttons), play_cue_(std::move(play_cue)) {}

void ScreenShower::Show(MenuScreen screen) {
  const ScreenLayout& layout = LayoutOf(screen);
  shown_ = screen;
  if (!layout.cue.empty() && play_cue_) play_cue_(std::string(layout.cue));
  // The holders of the backgrounds keep each one decoded, so this is the same picture.
  auto* background = dynamic_cast<ui::Picture*>(&Find(form_, "background"));
  if (background == nullptr) throw std::logic_error("the menu's background is no picture");
  ui::ImagePtr picture = ui::Artwork(layout.background);
  if (background->picture() != picture) background->SetPicture(std::move(picture));
  for (const std::string_view name : ScreenControlledNames()) {
    // A report button needs both its place in the layout and report_buttons_; other controls need
    // only the layout.
    const bool shown =
        std::any_of(layout.shown.begin(), layout.shown.end(), [&](const ScreenControl& c) {
          return c.name == name && (report_buttons_ || !c.report_button);
        });
    Find(form_, name).SetVisible(shown);
  }
  // Glows are outside the screen-controlled set, so the loop above never hides one; this line only
  // lights them.
  for (const std::string_view glow : layout.lit) Find(form_, glow).Show();
}

}  // namespace vonkel::menu
