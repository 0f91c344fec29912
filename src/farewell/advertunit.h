#pragma once
// The farewell window: an advert picture in the chosen language in a scrollable view, on a
// full-window background picture, with a small exit button in the bottom right corner.

#include <string>

#include "ui/form.h"
#include "ui/image_button.h"
#include "ui/image_view.h"
#include "ui/picture.h"
#include "ui/timer.h"

namespace vonkel::farewell {

class Tadvertform : public ui::Form {
 public:
  // `appfolder` ends with the separator; `language` is 'A' or 'E'.
  Tadvertform(ui::Application& app, std::string appfolder, char language);

  // Loads the background and the advert picture and sets the exit hint; a missing picture
  // makes the window close itself shortly after it is shown.
  void LoadFarewellPictures();
  void exitbutClick();
  void closetimerTimer();

  // Controls, back to front.
  ui::Picture* bground = nullptr;
  ui::Picture* Image1 = nullptr;
  ui::ImageButton* exitbut = nullptr;
  ui::ImageView* adviewer = nullptr;

  ui::Timer closetimer;

 private:
  void BuildControls();

  std::string appfolder_;
  char language_;
};

}  // namespace vonkel::farewell
