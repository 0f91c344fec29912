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

class FarewellWindow : public ui::Form {
 public:
  // `package_folder` ends with the separator; `language` is 'A' or 'E'.
  FarewellWindow(ui::Application& app, std::string package_folder, char language);

  // Loads the background and the advert picture and sets the exit hint; a missing picture
  // makes the window close itself shortly after it is shown.
  void LoadFarewellPictures();

  // A read-only look at the controls, for tests.
  struct View {
    const ui::Picture* background;
    const ui::Picture* exit_button_frame;
    const ui::ImageButton* exit_button;
    const ui::ImageView* advert_view;
    // The window is to close itself shortly after it is shown (a picture is missing).
    bool closing_by_itself;
  };
  View view() const;

 private:
  void BuildControls();
  void CloseDelayElapsed();

  // Controls, back to front.
  ui::Picture* background_ = nullptr;
  ui::Picture* exit_button_frame_ = nullptr;
  ui::ImageButton* exit_button_ = nullptr;
  ui::ImageView* advert_view_ = nullptr;

  ui::Timer close_delay_;
  std::string package_folder_;
  char language_;
};

}  // namespace vonkel::farewell
