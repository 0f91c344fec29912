/*
 * Checks the image button on a real form: its size, the picture for each pointer state, when a
 * click counts, and when its tooltip appears, moves aside and goes away. Each test builds a
 * fixture, queues pointer moves and waits on the headless screen, then plays them with Run on
 * virtual time. Steps queued with Then sample the state in the middle of the script. What is read
 * after Run is the state at the script's end, with the form still showing.
 */
#include "ui/image_button.h"

#include <gtest/gtest.h>

#include "farewell/farewell_test_support.h"
#include "support/headless_app.h"
#include "ui/form.h"

namespace vonkel::ui {
namespace {

using farewell_test::NoAlpha;
using farewell_test::ScreenPixel;
using farewell_test::SolidImage;
using testing::HeadlessApp;

constexpr Color kNormal = Rgb(200, 30, 30);
constexpr Color kHover = Rgb(30, 200, 30);
constexpr Color kDown = Rgb(30, 30, 200);
constexpr Color kHintYellow = Rgb(255, 255, 225);

// A full-screen window with one 20 x 10 image button, at (100, 100) unless told otherwise.
struct ButtonFixture {
  // The order of these members matters: the form is built with the application, and the button
  // with the form's address.
  HeadlessApp h;
  Form form{h.app, "form"};
  ImageButton* button = Make<ImageButton>(&form, "button");
  int clicks = 0;

  explicit ButtonFixture(Point at = {100, 100}) {
    form.SetFormBounds({0, 0, 800, 600});
    // 5 x 5 differs from the pictures on purpose: a button that measures 20 x 10 afterwards can
    // only have got that size through autosize.
    button->SetBounds({at.x, at.y, 5, 5});
    button->autosize = true;
    button->SetNormalPicture(SolidImage(20, 10, kNormal));
    button->SetHoverPicture(SolidImage(20, 10, kHover));
    button->SetPressedPicture(SolidImage(20, 10, kDown));
    button->on_click = [this] { ++clicks; };
    form.Show();
  }
  // Reads the middle of the button, (110, 105) by default. A tooltip for a pointer at (105, 105)
  // starts at y = 121 or lower, so it does not cover this point.
  Color ButtonPixel() const {
    const Rect b = button->bounds();
    return ScreenPixel(h.video, b.left + b.width / 2, b.top + b.height / 2);
  }
};

TEST(ImageButtonTest, TakesTheSizeOfItsNormalPictureWithAutosize) {
  ButtonFixture f;
  EXPECT_EQ(f.button->bounds(), (Rect{100, 100, 20, 10}));
  f.h.Run();
  EXPECT_EQ(f.ButtonPixel(), NoAlpha(kNormal));
}

TEST(ImageButtonTest, PicturesFollowThePointerAndTheMouseButton) {
  ButtonFixture f;
  struct Seen {
    ImageButton::State state;
    Color pixel;
  };
  std::vector<Seen> seen;
  // Takes the reported state and the drawn pixel together, so that a state change without a
  // repaint is noticed.
  auto look = [&] { seen.push_back({f.button->state(), f.ButtonPixel()}); };
  f.h.video.Then(look)
      .MoveTo(105, 105)
      .Then(look)
      .Press(105, 105)
      .Then(look)
      .Release(105, 105)
      .Then(look)
      .MoveTo(300, 300)
      .Then(look);
  f.h.Run();
  using S = ImageButton::State;
  const std::vector<std::pair<S, Color>> expected = {{S::kNormal, kNormal},
                                                     {S::kHover, kHover},
                                                     {S::kDown, kDown},
                                                     {S::kHover, kHover},
                                                     {S::kNormal, kNormal}};
  // Stops here when a look was lost, since the loop indexes both lists with the same i.
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].state, expected[i].first) << "step " << i;
    EXPECT_EQ(seen[i].pixel, NoAlpha(expected[i].second)) << "step " << i;
  }
  EXPECT_EQ(f.clicks, 1);
}

TEST(ImageButtonTest, PressedThenDraggedAwayShowsNormalAndDoesNotClick) {
  ButtonFixture f;
  Color after_leaving = 0;
  // The release happens outside the button. That must cancel the press for good: neither the
  // release nor the later return may count as a click.
  f.h.video.MoveTo(105, 105)
      .Press(105, 105)
      .MoveTo(300, 300)
      .Then([&] { after_leaving = f.ButtonPixel(); })
      .Release(300, 300)
      .MoveTo(105, 105);
  f.h.Run();
  EXPECT_EQ(after_leaving, NoAlpha(kNormal));
  EXPECT_EQ(f.clicks, 0);
  // Coming back after the release is an ordinary hover, not a press.
  EXPECT_EQ(f.button->state(), ImageButton::State::kHover);
  EXPECT_EQ(f.ButtonPixel(), NoAlpha(kHover));
}

TEST(ImageButtonTest, HintAppearsAfterThePointerRestsHalfASecond) {
  ButtonFixture f;
  f.button->hint = "Exit";
  bool shown_early = true;
  Rect hint;
  // The waits bracket the delay: nothing at 499 ms, the tooltip at 499 + 1 = 500.
  f.h.video.MoveTo(105, 105)
      .Wait(499)
      .Then([&] { shown_early = f.button->hint_showing(); })
      .Wait(1)
      .Then([&] { hint = f.button->hint_bounds(); });
  f.h.Run();
  EXPECT_FALSE(shown_early);
  ASSERT_FALSE(hint.empty());
  // Below the pointer's picture, starting at the pointer.
  EXPECT_EQ(hint.left, 105);
  EXPECT_GE(hint.top, 105 + 16);
  // A pale yellow box with dark text in it.
  const farewell_test::ScreenCopy screen(f.h.video);
  EXPECT_EQ(screen.at(hint.left + 2, hint.top + 1), NoAlpha(kHintYellow));
  int dark = 0;
  for (int y = hint.top + 1; y < hint.bottom() - 1; ++y) {
    for (int x = hint.left + 1; x < hint.right() - 1; ++x) {
      const Color c = screen.at(x, y);
      // The sum of the channels separates text from box: the pale yellow gives 255 + 255 + 225 =
      // 735, black gives 0. The loops leave out the outermost pixels, so a dark border is not
      // counted as text.
      if (RedOf(c) + GreenOf(c) + BlueOf(c) < 300) ++dark;
    }
  }
  EXPECT_GT(dark, 10);
}

TEST(ImageButtonTest, MovingBeforeTheDelayStartsTheWaitAgain) {
  ButtonFixture f;
  f.button->hint = "Exit";
  std::vector<bool> shown;
  auto look = [&] { shown.push_back(f.button->hint_showing()); };
  // The second move comes at 300. A wait still counted from the first move would show the tooltip
  // at 500, so the look at 600 would find it; counted from the second it is due at 300 + 500 =
  // 800, the time of the last look.
  f.h.video.MoveTo(105, 105).Wait(300).MoveTo(110, 105).Wait(300).Then(look).Wait(200).Then(look);
  f.h.Run();
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

TEST(ImageButtonTest, HintGoesAwayOnLeaveAndOnPress) {
  struct Case {
    const char* what;
    std::function<void(platform::HeadlessVideo&)> after_shown;
  };
  const Case cases[] = {
      {"leave", [](platform::HeadlessVideo& v) { v.MoveTo(300, 300); }},
      {"click", [](platform::HeadlessVideo& v) { v.Click(105, 105); }},
      {"press", [](platform::HeadlessVideo& v) { v.Press(105, 105); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ButtonFixture f;
    f.button->hint = "Exit";
    Rect hint;
    f.h.video.MoveTo(105, 105).Wait(600).Then([&] { hint = f.button->hint_bounds(); });
    // This only adds steps to the script, so it has to come before Run. The hint's bounds are
    // saved by the step before it, as they are needed after the tooltip has gone.
    c.after_shown(f.h.video);
    f.h.Run();
    ASSERT_FALSE(hint.empty());
    EXPECT_FALSE(f.button->hint_showing());
    // The form shows through where the tooltip was.
    EXPECT_EQ(ScreenPixel(f.h.video, hint.left + 2, hint.top + 1), NoAlpha(f.form.color));
  }
}

TEST(ImageButtonTest, HintNearTheCornerStaysInsideTheWindowAndOffThePointer) {
  ButtonFixture f({775, 585});
  f.button->hint = "Gaan Terug";
  Rect hint;
  // The button covers 775 to 795 by 585 to 595, with the pointer on it. Below the pointer the
  // tooltip would start at 592 + 16 = 608, outside the 600 rows, so it must go above; only 10
  // columns remain to the right, so it must also shift left.
  f.h.video.MoveTo(790, 592).Wait(600).Then([&] { hint = f.button->hint_bounds(); });
  f.h.Run();
  ASSERT_FALSE(hint.empty());
  EXPECT_LE(hint.right(), 800);
  EXPECT_GE(hint.top, 0);
  EXPECT_LE(hint.bottom(), 592);
  EXPECT_FALSE(hint.contains({790, 592}));
}

TEST(ImageButtonTest, NoHintTextMeansNoTooltip) {
  ButtonFixture f;
  // Four times the usual delay, so a late tooltip would show up as well.
  f.h.video.MoveTo(105, 105).Wait(2000);
  f.h.Run();
  EXPECT_FALSE(f.button->hint_showing());
}

}  // namespace
}  // namespace vonkel::ui
