// Built-in pictures are decoded when first drawn, stay decoded while a control shows them, and
// are let go when no control shows them any more; what is drawn never changes.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/wait.h>
#include <unistd.h>
#endif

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

// Two different built-in pictures, so that a test can replace one by the other and tell which is
// decoded.
constexpr const char* kSmall = "menu_volume";
constexpr const char* kOther = "menu_exit_1";

// Paints two picture controls into a canvas and looks at PixelsIfDecoded, which is null while a
// picture is not decoded. `first_` sits in a panel and `second_` directly on the form, so hiding
// the panel takes only `first_` out of sight.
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

  // Paints the whole form into a fresh canvas without showing it, so painting happens exactly when
  // a test asks for it.
  Canvas Render() {
    Canvas canvas(200, 200);
    form_.PaintTree(canvas, {0, 0}, canvas.bounds());
    return canvas;
  }

  // The picture drawn alone at the top left, to compare with.
  static Canvas Expected(const char* name, Rect where) {
    Canvas canvas(200, 200);
    // Decoded straight from the bytes, not through Artwork, so the comparison does not touch the
    // picture whose decoding is being watched.
    const ImagePtr reference = DecodeImage(ArtworkBytes(name));
    // The whole canvas is compared, so the ground has to match the form's colour too.
    canvas.Fill(canvas.bounds(), kButtonFace, canvas.bounds());
    canvas.DrawImageAt(*reference, where.left, where.top, where);
    return canvas;
  }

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
  EXPECT_EQ(image->PixelsIfDecoded(), nullptr) << "not decoded before it is drawn";

  const Canvas drawn = Render();
  EXPECT_NE(image->PixelsIfDecoded(), nullptr) << "kept while it shows";
  EXPECT_EQ(drawn.pixels(), Expected(kSmall, {0, 0, 100, 100}).pixels());
}

TEST_F(PictureMemoryTest, HidingTheControlOrAParentLetsThePixelsGo) {
  // Each pass ends with the control shown again, so the panel's pass starts with `first_` in
  // sight.
  for (Control* hidden : {static_cast<Control*>(first_), panel_}) {
    SCOPED_TRACE(hidden->name());
    const ImagePtr image = Artwork(kSmall);
    first_->SetPicture(image);
    Render();
    ASSERT_NE(image->PixelsIfDecoded(), nullptr);
    hidden->Hide();
    // Checked without another painting: hiding is enough to let the pixels go.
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
  first_->Hide();
  // `second_` still shows the same image, so the first Hide must not free it.
  EXPECT_NE(image->PixelsIfDecoded(), nullptr);
  second_->Hide();
  EXPECT_EQ(image->PixelsIfDecoded(), nullptr);
}

TEST_F(PictureMemoryTest, APictureNoLongerDrawnIsLetGoAtTheNextPainting) {
  const ImagePtr before = Artwork(kSmall);
  const ImagePtr after = Artwork(kOther);
  first_->SetPicture(before);
  Render();
  first_->SetPicture(after);
  // The swap is followed by a painting, and it is after this that the old picture has to be gone.
  Render();
  EXPECT_EQ(before->PixelsIfDecoded(), nullptr);
  EXPECT_NE(after->PixelsIfDecoded(), nullptr);
}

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

TEST_F(PictureMemoryTest, PicturesMadeInMemoryKeepTheirPixels) {
  // One row of two pixels, so at(1, 0) is the second colour given.
  const ImagePtr image = std::make_shared<Image>(2, 1, std::vector<Color>{kRed, kWhite});
  EXPECT_NE(image->PixelsIfDecoded(), nullptr);
  EXPECT_EQ(image->at(1, 0), kWhite);
  // 2 x 2 needs four colours and gets one: the constructor throws on a wrong count.
  EXPECT_THROW(Image(2, 2, std::vector<Color>{kRed}), std::invalid_argument);
}

// The first screen's picture is decoded on a thread of its own before anyone draws it, kept
// until the screen has been painted, and drawn the same; an unknown name is only skipped.
TEST_F(PictureMemoryTest, PictureDecodedAheadIsReadyForItsFirstPaintingAndLetGoAfter) {
  // The test relies on Artwork giving the same image for the same name: it watches this one while
  // `ahead` decodes by name.
  const ImagePtr image = Artwork(kSmall);
  {
    // The unknown name stands first, so `kSmall` is reached only if the failure before it is
    // passed over. The inner block sets the end of this object's life, which the last check needs.
    const ArtworkDecodedAhead ahead({"no such picture", kSmall});
    // Real time, not the virtual clock, because the decoding runs on a real thread. The limit
    // turns a decoding that does not come into a failure instead of an endless wait.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (image->PixelsIfDecoded() == nullptr) {
      ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "never decoded ahead";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    first_->SetPicture(image);
    EXPECT_EQ(Render().pixels(), Expected(kSmall, {0, 0, 100, 100}).pixels());
    // With the control hidden, only `ahead` can still be holding the pixels.
    first_->Hide();
    Render();
    EXPECT_NE(image->PixelsIfDecoded(), nullptr) << "held while the ahead-decoding lives";
  }
  EXPECT_EQ(image->PixelsIfDecoded(), nullptr) << "kept after it ended";
}

#ifdef __linux__
// A sanitizer's shadow memory comes on top of every block: an eighth of it for AddressSanitizer,
// several times it for ThreadSanitizer, under which nothing is measured.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kShadowFactor = 1.15;
#else
constexpr double kShadowFactor = 1.0;
#endif
#if defined(__SANITIZE_THREAD__)
constexpr bool kMemoryMeasured = false;
#else
constexpr bool kMemoryMeasured = true;
#endif

// The most memory this process has held so far (its peak resident set), in bytes.
std::int64_t PeakResidentBytes() {
  // Linux writes this value in kB, as in "VmHWM:    5120 kB". The name takes 6 characters,
  // std::stoll skips the blanks and stops at the unit, and 5120 x 1024 gives 5242880 bytes.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stoll(line.substr(6)) * 1024;
  }
  // The line was not found.
  return -1;
}

// What loading a picture cost, measured in a process of its own so that nothing else counts.
struct Cost {
  // Stays false when the loader throws. The struct goes through a pipe as raw bytes, so its fields
  // must stay plain values, without pointers or strings.
  bool accepted = false;
  std::int64_t peak_growth = 0;
  std::int64_t decoded_bytes = 0;
};

// Forks a child that loads the picture, measures itself and sends a Cost back through a pipe. If
// the pipe cannot be made, the result is an empty Cost, which reads as a refusal.
Cost LoadInAProcessOfItsOwn(const std::string& path) {
  int ends[2];
  if (pipe(ends) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    Cost cost;
    // A peak does not fall again, so the difference taken after loading still counts memory that
    // has been freed by then.
    const std::int64_t before = PeakResidentBytes();
    try {
      const ImagePtr image = LoadImageFile(path);
      cost.accepted = true;
      // Four bytes a pixel; widened before multiplying, so the product is worked out in 64 bits.
      cost.decoded_bytes = std::int64_t{image->width} * image->height * 4;
    } catch (const std::runtime_error&) {
    }
    cost.peak_growth = PeakResidentBytes() - before;
    const bool written = write(ends[1], &cost, sizeof cost) == static_cast<ssize_t>(sizeof cost);
    // _exit and not exit: the child is a copy of the test program and must not run its exit
    // handlers or flush its buffered output a second time.
    _exit(written ? 0 : 1);
  }
  // Closed before reading: while the parent kept its own writing end, a child that died without
  // writing would leave the read waiting for ever.
  close(ends[1]);
  Cost cost;
  const bool read_all = read(ends[0], &cost, sizeof cost) == static_cast<ssize_t>(sizeof cost);
  close(ends[0]);
  int status = 0;
  // Collects the child, so it does not stay behind as a zombie, and gets its exit status.
  waitpid(child, &status, 0);
  EXPECT_TRUE(read_all && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed";
  return cost;
}

struct LargePicture {
  const char* name;
  const char* sampling;  // ImageMagick's -sampling-factor
  bool progressive;
  bool may_be_refused;  // its decoding cannot stay within the bound: refusing it is right too
};

// GoogleTest finds this by its name and argument type and prints the picture's name in place of
// the struct's raw bytes.
void PrintTo(const LargePicture& picture, std::ostream* out) {
  *out << picture.name;
}

class LargePictureMemoryTest : public ::testing::TestWithParam<LargePicture> {};

// 36 megapixels, under the size limits: taken, the picture costs at most about twice its
// decoded size at its peak, the file's bytes included.
TEST_P(LargePictureMemoryTest, AcceptedPicturePeaksAtAboutTwiceItsDecodedSize) {
  if (!kMemoryMeasured) GTEST_SKIP() << "ThreadSanitizer's shadow memory outweighs the pictures";
  if (std::system("command -v convert >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "ImageMagick's convert is not installed";
  }
  const LargePicture& picture = GetParam();
  // The process number keeps two runs at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vonkel-large-picture-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / (std::string(picture.name) + ".jpg");
  const std::string command = std::string("convert -size 6000x6000 gradient:red-blue ") +
                              (picture.progressive ? "-interlace JPEG " : "-interlace none ") +
                              "-sampling-factor " + picture.sampling + " -quality 90 '" +
                              file.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  const Cost cost = LoadInAProcessOfItsOwn(file.string());
  // Removed before the checks below, which may leave the test early.
  std::filesystem::remove_all(folder);

  if (!cost.accepted) {
    EXPECT_TRUE(picture.may_be_refused) << "a picture within the limits was refused";
    return;
  }
  // 6000 x 6000 x 4 = 144000000 bytes, so with a factor of 1.0 the peak may grow by 288000000.
  ASSERT_EQ(cost.decoded_bytes, std::int64_t{6000} * 6000 * 4);
  EXPECT_LE(static_cast<double>(cost.peak_growth),
            2.0 * kShadowFactor * static_cast<double>(cost.decoded_bytes))
      << "peaked at " << cost.peak_growth / (1 << 20) << " MiB for "
      << cost.decoded_bytes / (1 << 20) << " MiB of pixels";
}

// Only the progressive 4:4:4 picture may be refused; if it is accepted, the same bound holds for
// it.
INSTANTIATE_TEST_SUITE_P(Jpeg, LargePictureMemoryTest,
                         ::testing::Values(LargePicture{"baseline_444", "4:4:4", false, false},
                                           LargePicture{"progressive_420", "4:2:0", true, false},
                                           LargePicture{"progressive_444", "4:4:4", true, true}),
                         [](const ::testing::TestParamInfo<LargePicture>& info) {
                           // GoogleTest allows only letters, digits and underscores here, which is
                           // why the names say 444 and not 4:4:4.
                           return std::string(info.param.name);
                         });
#endif

}  // namespace
}  // namespace vonkel::ui
