/*
 * Drives the farewell window with scripted input on a headless screen and a virtual clock,
 * checking which pictures it loads, where the advert opens, what a missing or damaged picture
 * leads to, and how the window closes. Tests that show the window queue a script first; ShowModal
 * then plays it, while lambdas in the script copy pixels and flags into local variables. The
 * expectations on those locals follow once the modal loop has returned. Picture files have to be
 * in the scratch folder before LoadFarewellPictures runs, since that call decides whether the
 * window stays open or closes by itself.
 */
#include "farewell/farewell_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "farewell/farewell_test_support.h"
#include "platform/package_path.h"
#include "support/headless_app.h"
#include "ui/application.h"

namespace vonkel::farewell {
namespace {

using farewell_test::Near;
using farewell_test::NoAlpha;
using farewell_test::TempFolder;
using farewell_test::WriteJpeg;
using farewell_test::WriteSolidJpeg;
using testing::HeadlessApp;

constexpr ui::Color kBackground = ui::Rgb(40, 160, 70);
constexpr ui::Color kAdvertTop = ui::Rgb(220, 40, 40);
constexpr ui::Color kAdvertRest = ui::Rgb(40, 40, 220);
// The tests probe the advert at rows 50 and 300, so the band must cover the first and end well
// before the second. Both probes also keep clear of the band's edge, where JPEG compression blends
// the two colours.
constexpr int kAdvertTopRows = 100;
// Where the view lies on an 800 x 600 screen, and a point on the exit button.
constexpr ui::Rect kView{77, 64, 642, 475};
constexpr ui::Point kOnExit{760, 570};

// An advert picture with a red band along its top edge, so the screen tells which part shows.
void WriteAdvert(const std::string& path, int width, int height) {
  WriteJpeg(path, width, height,
            [](int, int y) { return y < kAdvertTopRows ? kAdvertTop : kAdvertRest; });
}

// The farewell window as the menu prepares it, over a scratch package folder.
struct FarewellFixture {
  // Members are destroyed in reverse order, so the window goes first, while the application it was
  // built with and its package folder still exist.
  HeadlessApp h;
  TempFolder package;
  std::unique_ptr<FarewellWindow> form;

  void Create(char language) {
    form = std::make_unique<FarewellWindow>(h.app, package.folder(), language);
    form->double_buffered = true;
    form->SetFormBounds({0, 0, 800, 600});
  }
  // Shows the window modally through what is scripted; false when the script ran out while the
  // window was still open.
  bool ShowModalUntilClosed() {
    // ScriptFinished comes out of ShowModal as an exception. Catching it turns a window that
    // stayed open into a plain false, so the caller's expectation fails with a readable result.
    try {
      form->ShowModal();
      return true;
    } catch (const platform::ScriptFinished&) {
      return false;
    }
  }
};

struct LanguageCase {
  const char* name;
  char language;
  const char* advert_file;
  const char* background_file;
  const char* hint;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const LanguageCase& c, std::ostream* os) {
  *os << c.name;
}

class FarewellLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(FarewellLanguage, ShowsBothPicturesUntilTheExitButtonIsClicked) {
  const LanguageCase& c = GetParam();
  FarewellFixture f;
  // 600 x 1400 is narrower than the view but taller, so only the vertical scroll bar appears. It
  // leaves 642 - 16 = 626 pixels across, which gives a margin of (626 - 600) / 2 = 13 and puts the
  // middle of the picture at 313, the x used by the probes below.
  WriteAdvert(f.package.PathOf(c.advert_file), 600, 1400);
  WriteSolidJpeg(f.package.PathOf(c.background_file), 800, 600, kBackground);
  f.Create(c.language);
  f.form->LoadFarewellPictures();

  EXPECT_EQ(f.form->view().background->bounds(), (ui::Rect{0, 0, 800, 600}));
  ASSERT_NE(f.form->view().advert_view->bitmap(), nullptr);
  EXPECT_EQ(f.form->view().advert_view->bitmap()->height, 1400);
  // Opened at its top edge, centred sideways.
  EXPECT_EQ(f.form->view().advert_view->scroll_y(), 0);
  EXPECT_EQ(f.form->view().exit_button->hint, c.hint);
  EXPECT_FALSE(f.form->view().closing_by_itself);

  bool open_after_a_second = false;
  ui::Color background = 0, advert_top = 0, advert_below = 0, beside_advert = 0;
  bool hint_shown = false;
  platform::CursorShape cursor_on_exit = platform::CursorShape::kArrow;
  f.h.video.Wait(1000)
      .Then([&] {
        // These have to be read while the modal loop runs, because the window is no longer visible
        // after ShowModal returns.
        open_after_a_second = f.form->showing_modally() && f.form->visible();
        const farewell_test::ScreenCopy screen(f.h.video);
        background = screen.at(20, 20);
        // The 600-pixel-wide picture sits 13 pixels in from the view's left edge.
        advert_top = screen.at(kView.left + 313, kView.top + kAdvertTopRows / 2);
        advert_below = screen.at(kView.left + 313, kView.top + 300);
        beside_advert = screen.at(kView.left + 5, kView.top + 300);
      })
      .MoveTo(kOnExit.x, kOnExit.y)
      .Wait(ui::ImageButton::kHintDelayMs)
      .Then([&] {
        hint_shown = f.form->view().exit_button->hint_showing();
        cursor_on_exit = f.h.video.TopWindow()->cursor;
      })
      .Click(kOnExit.x, kOnExit.y);
  EXPECT_TRUE(f.ShowModalUntilClosed());
  // The two waits alone account for this time: the window closed on the click itself, with no
  // further delay.
  EXPECT_EQ(f.h.now(), 1000 + ui::ImageButton::kHintDelayMs);
  EXPECT_TRUE(open_after_a_second);
  EXPECT_TRUE(Near(background, NoAlpha(kBackground))) << std::hex << background;
  EXPECT_TRUE(Near(advert_top, NoAlpha(kAdvertTop))) << std::hex << advert_top;
  EXPECT_TRUE(Near(advert_below, NoAlpha(kAdvertRest))) << std::hex << advert_below;
  // The white beside the advert is drawn by the view and never went through JPEG, so it is
  // compared exactly and not with Near.
  EXPECT_EQ(beside_advert, NoAlpha(ui::kWhite));
  EXPECT_TRUE(hint_shown);
  EXPECT_EQ(cursor_on_exit, platform::CursorShape::kHand);
  EXPECT_FALSE(f.form->visible());
}

// The third case writes the Afrikaans files with other capitals than the first. The window has to
// find them all the same, also on a file system that tells upper and lower case apart.
INSTANTIATE_TEST_SUITE_P(
    Languages, FarewellLanguage,
    ::testing::Values(LanguageCase{"Afrikaans", 'A', "add_A.jpg", "addback_A.jpg", "Gaan uit"},
                      LanguageCase{"English", 'E', "add_E.jpg", "addback_E.jpg", "Exit"},
                      LanguageCase{"NamesInOtherCase", 'A', "ADD_a.JPG", "AddBack_A.Jpg",
                                   "Gaan uit"}),
    [](const auto& info) { return std::string(info.param.name); });

// The flags say which picture exists, whereas the case names say which is missing: "AdvertOnly"
// has advert = false and background = true.
struct MissingCase {
  const char* name;
  bool advert;
  bool background;
};
void PrintTo(const MissingCase& c, std::ostream* os) {
  *os << c.name;
}

class FarewellMissingPicture : public ::testing::TestWithParam<MissingCase> {};

TEST_P(FarewellMissingPicture, WindowClosesItself200MillisecondsLater) {
  const MissingCase& c = GetParam();
  FarewellFixture f;
  if (c.advert) WriteAdvert(f.package.PathOf("add_E.jpg"), 600, 1400);
  if (c.background) WriteSolidJpeg(f.package.PathOf("addback_E.jpg"), 800, 600, kBackground);
  f.Create('E');
  f.form->LoadFarewellPictures();
  EXPECT_TRUE(f.form->view().closing_by_itself);

  bool open_at_199 = false;
  ui::Color window_corner = 0, view_centre = 0;
  // The looks are taken one millisecond before the deadline. The last wait carries the script to
  // 201, past the deadline, so the window can close at 200 before the steps run out.
  f.h.video.Wait(199)
      .Then([&] {
        open_at_199 = f.form->showing_modally() && f.form->visible();
        const farewell_test::ScreenCopy screen(f.h.video);
        window_corner = screen.at(20, 20);
        view_centre = screen.at(kView.left + 313, kView.top + 300);
      })
      .Wait(2);
  EXPECT_TRUE(f.ShowModalUntilClosed());
  EXPECT_EQ(f.h.now(), 200);
  EXPECT_TRUE(open_at_199);
  EXPECT_FALSE(f.form->view().closing_by_itself);
  EXPECT_FALSE(f.form->visible());

  // The background is never loaded without the advert, and the hint only comes with it.
  EXPECT_EQ(f.form->view().background->picture(), nullptr);
  // Holds for "AdvertOnly" too: its background file is in the folder, yet the corner shows the
  // bare window colour.
  EXPECT_EQ(window_corner, NoAlpha(ui::kButtonFace));
  EXPECT_EQ(f.form->view().exit_button->hint, "Gaan Terug");
  EXPECT_EQ(f.form->view().advert_view->bitmap() != nullptr, c.advert);
  if (c.advert) {
    EXPECT_TRUE(Near(view_centre, NoAlpha(kAdvertRest))) << std::hex << view_centre;
  } else {
    EXPECT_EQ(view_centre, NoAlpha(ui::kWhite));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FarewellMissingPicture,
                         ::testing::Values(MissingCase{"Both", false, false},
                                           MissingCase{"AdvertOnly", false, true},
                                           MissingCase{"BackgroundOnly", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OpeningCase {
  const char* name;
  int width, height;
  int scroll_x, scroll_y;
};
void PrintTo(const OpeningCase& c, std::ostream* os) {
  *os << c.name;
}

class FarewellOpening : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(FarewellOpening, AdvertOpensCentredSidewaysAndNearItsTop) {
  const OpeningCase& c = GetParam();
  FarewellFixture f;
  WriteAdvert(f.package.PathOf("add_A.jpg"), c.width, c.height);
  WriteSolidJpeg(f.package.PathOf("addback_A.jpg"), 800, 600, kBackground);
  f.Create('A');
  f.form->LoadFarewellPictures();
  // Both offsets are half of what does not fit. "Wide" needs no vertical bar: (2000 - 642) / 2 =
  // 679. "WideAndTall" loses 16 pixels each way: (1000 - 626) / 2 = 187 across; down, (1500 - 459)
  // / 2 is about 520, which less 2500 is negative and so becomes 0.
  EXPECT_EQ(f.form->view().advert_view->scroll_x(), c.scroll_x);
  EXPECT_EQ(f.form->view().advert_view->scroll_y(), c.scroll_y);
}

// The view is 642 x 475, less 16 pixels on an axis for the other axis's scroll bar.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FarewellOpening,
    ::testing::Values(OpeningCase{"Narrow", 100, 1400, 0, 0},
                      OpeningCase{"Wide", 2000, 300, 679, 0},
                      OpeningCase{"WideAndTall", 1000, 1500, 187, 0},
                      OpeningCase{"FiveThousandTallerThanTheView", 100, 475 + 5000, 0, 0},
                      // Centred at 3000, then 2500 up: not at the top.
                      OpeningCase{"SixThousandTallerThanTheView", 100, 475 + 6000, 0, 500}),
    [](const auto& info) { return std::string(info.param.name); });

struct DamagedCase {
  const char* name;
  const char* damaged_file;
  const char* bytes;
};
void PrintTo(const DamagedCase& c, std::ostream* os) {
  *os << c.name;
}

class FarewellDamagedPicture : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(FarewellDamagedPicture, LoadingThrowsNamingTheFile) {
  const DamagedCase& c = GetParam();
  FarewellFixture f;
  WriteAdvert(f.package.PathOf("add_E.jpg"), 100, 200);
  WriteSolidJpeg(f.package.PathOf("addback_E.jpg"), 80, 60, kBackground);
  // Opening the file for writing empties it first, so these bytes replace the good picture written
  // above. They arrive as a C string and end at the first zero byte, so a case cannot contain one.
  f.package.WriteBytes(c.damaged_file, c.bytes);
  f.Create('E');
  // Caught by hand because the message is examined as well as the type. An exception of another
  // type leaves the test body, and GoogleTest reports that as a failure.
  try {
    f.form->LoadFarewellPictures();
    FAIL() << "no error for a damaged " << c.damaged_file;
  } catch (const std::runtime_error& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(platform::NativeName(f.package.PathOf(c.damaged_file))),
              std::string::npos)
        << message;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FarewellDamagedPicture,
    ::testing::Values(DamagedCase{"Advert", "add_E.jpg", "\xFF\xD8\xFF\xE0 not a picture"},
                      DamagedCase{"Background", "addback_E.jpg", "\xFF\xD8\xFF\xE0 not a picture"},
                      DamagedCase{"EmptyAdvert", "add_E.jpg", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FarewellWindowTest, IsCentredOnTheScreenWhenFirstShown) {
  struct Case {
    platform::PixelRect screen;
    int left, top;
  };
  // The offsets are half the spare room: (1024 - 800) / 2 = 112 and (768 - 600) / 2 = 84. On 640 x
  // 480 the same sum gives -80 and -60, and the window is expected at 0, 0 instead, still 800
  // wide.
  const Case cases[] = {
      {{0, 0, 1024, 768}, 112, 84}, {{0, 0, 800, 600}, 0, 0}, {{0, 0, 640, 480}, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height));
    platform::VirtualClock clock;
    platform::HeadlessVideo video(clock, c.screen);
    ui::Application app(video, clock, vonkel::testing::MakeScheduledIntervalWaiter);
    TempFolder package;
    FarewellWindow form(app, package.folder(), 'E');
    form.SetFormBounds({0, 0, 800, 600});
    form.LoadFarewellPictures();
    platform::PixelRect shown{};
    // The folder is empty, so the window closes itself after 200 ms. The look at 100 falls before
    // that, and the remaining wait reaches 300, after it.
    video.Wait(100).Then([&] { shown = video.TopWindow()->bounds; }).Wait(200);
    form.ShowModal();
    EXPECT_EQ(shown.left, c.left);
    EXPECT_EQ(shown.top, c.top);
    EXPECT_EQ(shown.width, 800);
  }
}

}  // namespace
}  // namespace vonkel::farewell
