#include "farewell/farewell_window.h"

#include "platform/package_path.h"
#include "platform/video.h"
#include "ui/application.h"
#include "ui/image.h"

namespace vonkel::farewell {

namespace {
// The size the window was designed at; the menu makes it 800 x 600.
constexpr ui::Rect kDesignBounds{0, 0, 790, 564};
constexpr int kCloseDelayMs = 200;
// Far enough up to show the top edge of any picture up to 5000 pixels taller than the view.
constexpr int kOpenTowardsTop = -2500;

char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
}  // namespace

FarewellWindow::FarewellWindow(ui::Application& app, std::string package_folder, char language)
    : ui::Form(app, "farewell_window"),
      close_delay_(app),
      package_folder_(std::move(package_folder)),
      language_(language) {
  SetCaption("advertform");
  color = ui::kButtonFace;
  SetBounds(kDesignBounds);
  centre_on_first_show = true;
  BuildControls();
  close_delay_.SetInterval(kCloseDelayMs);
  close_delay_.SetEnabled(false);
  close_delay_.on_timer = [this] { CloseDelayElapsed(); };
}

void FarewellWindow::BuildControls() {
  background_ = ui::Make<ui::Picture>(this, "background");
  background_->SetBounds({0, 0, 800, 600});
  background_->autosize = true;

  exit_button_frame_ = ui::Make<ui::Picture>(this, "exit_button_frame");
  exit_button_frame_->SetBounds({723, 534, 77, 68});
  exit_button_frame_->autosize = true;
  exit_button_frame_->SetPicture(ui::Artwork("farewell_frame"));

  exit_button_ = ui::Make<ui::ImageButton>(this, "exit_button");
  exit_button_->SetBounds({738, 546, 49, 49});
  exit_button_->autosize = true;
  exit_button_->cursor = platform::CursorShape::kHand;
  exit_button_->hint = "Gaan Terug";
  exit_button_->SetNormalPicture(ui::Artwork("farewell_exit_normal"));
  exit_button_->SetHoverPicture(ui::Artwork("farewell_exit_hover"));
  exit_button_->SetPressedPicture(ui::Artwork("farewell_exit_down"));
  exit_button_->on_click = [this] { Close(); };

  advert_view_ = ui::Make<ui::ImageView>(this, "advert_view");
  advert_view_->SetBounds({77, 64, 642, 475});
  advert_view_->color = ui::kWhite;
}

// A picture that exists but cannot be decoded throws std::runtime_error naming the file, out of
// this call: the menu has already hidden itself, so it shows the standard error box for it and
// then closes, which ends the program rather than leaving it running with no window.
void FarewellWindow::LoadFarewellPictures() {
  const std::string advert_file = package_folder_ + "add_" + language_ + ".jpg";
  const std::string background_file = package_folder_ + "addback_" + language_ + ".jpg";
  const std::optional<std::string> advert = platform::FindPackageFile(advert_file);
  if (!advert) {
    close_delay_.SetEnabled(true);
    return;
  }
  if (const std::optional<std::string> background_found =
          platform::FindPackageFile(background_file)) {
    background_->SetPicture(ui::LoadImageFile(*background_found));
    exit_button_->hint = AsciiUpper(language_) == 'A' ? "Gaan uit" : "Exit";
  } else {
    close_delay_.SetEnabled(true);
  }
  advert_view_->SetBitmap(ui::LoadImageFile(*advert));
  advert_view_->Scroll(0, kOpenTowardsTop);
}

FarewellWindow::View FarewellWindow::view() const {
  return {background_, exit_button_frame_, exit_button_, advert_view_, close_delay_.enabled()};
}

void FarewellWindow::CloseDelayElapsed() {
  close_delay_.SetEnabled(false);
  Close();
}

}  // namespace vonkel::farewell
