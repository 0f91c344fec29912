// Built-in pictures are decoded when first drawn, stay decoded while a control shows them, and
// are let go when no control shows them any more; what is drawn never changes.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/headless_app.h"
#include "ui/artwork.h"
#include "ui/artwork_ahead.h"
#include "ui/fading_button.h"
#include "ui/form.h"
#include "ui/image.h"
#include "ui/picture.h"

namespace vonkel::ui {
namespace {

using testing::HeadlessApp;

constexpr const char* kSmall = "menu_volume";
constexpr const char* kOther = "menu_exit_1";

// The first picture sits on a panel and the second directly on the form, so hiding the panel takes
// away the first alone. The form is never shown; painting happens when Render is called.
class PictureMemoryTest : public ::testing::Test {
 protected:
  PictureMemoryTest() {
    form_.SetFormBounds({0, 0, 200, 200});
    panel_ = Make<Control>(&form_, "panel");
    panel_->SetBounds({0, 0, 200, 200});
    first_ = Make<Picture>(panel_, "first");
    first_->SetBounds({0, 0, 100, 100});
    second_ = Make<Picture>(&form_, "second");
    second_->SetBounds({100, 100, 100, 100});
  }

  // Painting is what decodes the pictures, so tests call this for its effect even where the canvas
  // is dropped.
  Canvas Render() {
    Canvas canvas(200, 200);
    form_.PaintTree(canvas, {0, 0}, canvas.bounds());
    return canvas;
  }

  // The picture drawn alone at the top left, to compare with.
  static Canvas Expected(const char* name, Rect where) {
    Canvas canvas(200, 200);
    // Decoded from the bytes into an image of its own, so the comparison neither uses nor keeps
    // alive the pixels under test.
    const ImagePtr reference = DecodeImage(ArtworkBytes(name));
    // The background has to match the form's own colour, since whole canvases are compared, not
    // just the picture's rectangle.
    canvas.Fill(canvas.bounds(), kButtonFace, canvas.bounds());
    canvas.DrawImageAt(*reference, where.left, where.top, where);
    return canvas;
  }

  // The form is built from the app, so the app has to be declared first.
  HeadlessApp h_;
  Form form_{h_.app, "form"};
  Control* panel_ = nullptr;
  Picture* first_ = nullptr;
  Picture* second_ = nullptr;
};

TEST_F(PictureMemoryTest, SizeIsKnownBeforeAndPixelsAfterTheFirstPainting) {
  const ImagePtr image = Artwork(kSmall);
  const ImagePtr reference = DecodeImage(ArtworkBytes(kSmall));
  EXPECT_EQ(image->width, reference->width);
  EXPECT_EQ(image->height, reference->height);
  first_->SetPicture(image);
  // PixelsIfDecoded just looks and does not decode, so checking here does not spoil the check
  // after the painting.
  EXPECT_EQ(image->PixelsIfDecoded(), nullptr) << "not decoded before it is drawn";

  const Canvas drawn = Render();
  EXPECT_NE(image->PixelsIfDecoded(), nullptr) << "kept while it shows";
  EXPECT_EQ(drawn.pixels(), Expected(kSmall, {0, 0, 100, 100}).pixels());
}

TEST_F(PictureMemoryTest, HidingTheControlOrAParentLetsThePixelsGo) {
  // The list needs one element type, hence the cast. The second round hides the parent, where the
  // picture's own visibility setting is not touched.
  for (Control* hidden : {static_cast<Control*>(first_), panel_}) {
    SCOPED_TRACE(hidden->name());
    const ImagePtr image = Artwork(kSmall);
    first_->SetPicture(image);
    Render();
    ASSERT_NE(image->PixelsIfDecoded(), nullptr);
    hidden->Hide();
    // Checked without painting in between: hiding lets the pixels go at once, unlike a change of
    // picture, which is tested after a new painting.
    EXPECT_EQ(image->PixelsIfDecoded(), nullptr);
    hidden->Show();
    const Canvas again = Render();
    EXPECT_NE(image->PixelsIfDecoded(), nullptr);
    EXPECT_EQ(again.pixels(), Expected(kSmall, {0, 0, 100, 100}).pixels())
        << "decoded again, the same picture";
  }
}

TEST_F(PictureMemoryTest, ASharedPictureStaysWhileAnyControlShowsIt) {
  const ImagePtr image = Artwork(kSmall);
  first_->SetPicture(image);
  second_->CopyPictureFrom(*first_);
  Render();
  // One of two users goes and the pixels stay; they are let go with the last one.
  first_->Hide();
  EXPECT_NE(image->PixelsIfDecoded(), nullptr);
  second_->Hide();
  EXPECT_EQ(image->PixelsIfDecoded(), nullptr);
}

TEST_F(PictureMemoryTest, APictureNoLongerDrawnIsLetGoAtTheNextPainting) {
  const ImagePtr before = Artwork(kSmall);
  const ImagePtr after = Artwork(kOther);
  first_->SetPicture(before);
  Render();
  // Both controls stay visible, so no hiding helps here: the painting itself has to notice that
  // the old picture was not drawn.
  first_->SetPicture(after);
  Render();
  EXPECT_EQ(before->PixelsIfDecoded(), nullptr);
  EXPECT_NE(after->PixelsIfDecoded(), nullptr);
}

// A fading button holds two pictures, but at rest it draws one; decoding both would cost memory
// for a picture that may never be seen.
TEST_F(PictureMemoryTest, AFadingButtonAtRestLeavesItsSecondPictureUndecoded) {
  auto* button = Make<FadingButton>(&form_, "button");
  button->SetBounds({0, 100, 100, 100});
  const ImagePtr normal = Artwork(kSmall);
  const ImagePtr lit = Artwork(kOther);
  button->SetPictures(normal, lit);
  Render();
  EXPECT_NE(normal->PixelsIfDecoded(), nullptr);
  EXPECT_EQ(lit->PixelsIfDecoded(), nullptr) << "the second picture is not drawn yet";
}

// Such an image has no encoded bytes to decode again, so its pixels are there without a painting.
// The pixel count must equal width times height: 2 x 2 needs four, and one is refused.
TEST_F(PictureMemoryTest, PicturesMadeInMemoryKeepTheirPixels) {
  const ImagePtr image = std::make_shared<Image>(2, 1, std::vector<Color>{kRed, kWhite});
  EXPECT_NE(image->PixelsIfDecoded(), nullptr);
  EXPECT_EQ(image->at(1, 0), kWhite);
  EXPECT_THROW(Image(2, 2, std::vector<Color>{kRed}), std::invalid_argument);
}

// The first screen's picture is decoded on a thread of its own before anyone draws it, kept
// until the screen has been painted, and drawn the same; an unknown name is only skipped.
TEST_F(PictureMemoryTest, PictureDecodedAheadIsReadyForItsFirstPaintingAndLetGoAfter) {
  // Fetched before the decoding starts and watched from here; the decoder is given just the name
  // and must arrive at this same image.
  const ImagePtr image = Artwork(kSmall);
  {
    // The unknown name comes first, so the wait below also shows that it does not stop the names
    // after it.
    const ArtworkDecodedAhead ahead({"no such picture", kSmall});
    // The decoding runs on a real thread, which the app's virtual clock does not drive, so the
    // wait uses real time with a limit.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (image->PixelsIfDecoded() == nullptr) {
      ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "never decoded ahead";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    first_->SetPicture(image);
    EXPECT_EQ(Render().pixels(), Expected(kSmall, {0, 0, 100, 100}).pixels());
    // Hiding would normally free the pixels, so if they are still there after this, the
    // ahead-decoding is what holds them.
    first_->Hide();
    Render();
    EXPECT_NE(image->PixelsIfDecoded(), nullptr) << "held while the ahead-decoding lives";
  }
  // Leaving the block ended the last hold: the control is hidden and the ahead-decoding is gone.
  EXPECT_EQ(image->PixelsIfDecoded(), nullptr) << "kept after it ended";
}

}  // namespace
}  // namespace vonkel::ui
