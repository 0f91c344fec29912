#include "farewell/advertunit.h"

#include "app/file_names.h"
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

Tadvertform::Tadvertform(ui::Application& app, std::string appfolder, char language)
    : ui::Form(app, "advertform"),
      closetimer(app),
      appfolder_(std::move(appfolder)),
      language_(language) {
  SetCaption("advertform");
  color = ui::kButtonFace;
  SetBounds(kDesignBounds);
  centre_on_first_show = true;
  BuildControls();
  closetimer.SetInterval(kCloseDelayMs);
  closetimer.SetEnabled(false);
  closetimer.on_timer = [this] { closetimerTimer(); };
}

void Tadvertform::BuildControls() {
  bground = ui::Make<ui::Picture>(this, "bground");
  bground->SetBounds({0, 0, 800, 600});
  bground->autosize = true;

  Image1 = ui::Make<ui::Picture>(this, "Image1");
  Image1->SetBounds({723, 534, 77, 68});
  Image1->autosize = true;
  Image1->SetPicture(ui::Artwork("farewell_frame"));

  exitbut = ui::Make<ui::ImageButton>(this, "exitbut");
  exitbut->SetBounds({738, 546, 49, 49});
  exitbut->autosize = true;
  exitbut->cursor = platform::CursorShape::kHand;
  exitbut->hint = "Gaan Terug";
  exitbut->SetPicFrom(ui::Artwork("farewell_exit_normal"));
  exitbut->SetPicTo(ui::Artwork("farewell_exit_hover"));
  exitbut->SetPicDown(ui::Artwork("farewell_exit_down"));
  exitbut->on_click = [this] { exitbutClick(); };

  adviewer = ui::Make<ui::ImageView>(this, "adviewer");
  adviewer->SetBounds({77, 64, 642, 475});
  adviewer->color = ui::kWhite;
}

// A picture that exists but cannot be decoded throws std::runtime_error naming the file, out of
// this call: the menu has already hidden itself, so it shows the standard error box for it and
// then closes, which ends the program rather than leaving it running with no window.
void Tadvertform::LoadFarewellPictures() {
  const std::string advert = appfolder_ + "add_" + language_ + ".jpg";
  const std::string background = appfolder_ + "addback_" + language_ + ".jpg";
  if (!app::FileExists(advert)) {
    closetimer.SetEnabled(true);
    return;
  }
  if (app::FileExists(background)) {
    bground->SetPicture(ui::LoadImageFile(background));
    exitbut->hint = AsciiUpper(language_) == 'A' ? "Gaan uit" : "Exit";
  } else {
    closetimer.SetEnabled(true);
  }
  adviewer->SetBitmap(ui::LoadImageFile(advert));
  adviewer->Scroll(0, kOpenTowardsTop);
}

void Tadvertform::exitbutClick() {
  Close();
}

void Tadvertform::closetimerTimer() {
  closetimer.SetEnabled(false);
  Close();
}

}  // namespace vonkel::farewell
