// Picture files that would take more memory than any real picture of the package: refused
// before their pixels are decoded, with the error a damaged picture gets.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/package_file.h"
#include "support/odd_package_files.h"
#include "ui/image.h"

namespace vonkel::ui {
namespace {

namespace fs = std::filesystem;

// 8000 x 5001 is 40,008,000 pixels and 65535 x 611 is 40,041,885. The last has the greatest width
// a JPEG header can hold, so a limit on height or on one side alone would not do.
TEST(PictureFileLimitsTest, DeclaredSizeDecidesBeforeDecoding) {
  struct Case {
    int width, height;
    bool decoded;
  };
  for (const Case& c : {Case{16, 16, true}, Case{23000, 23000, false}, Case{8000, 5001, false},
                        Case{65535, 611, false}}) {
    const auto jpeg = testing::JpegDeclaring(c.width, c.height);
    if (c.decoded) {
      const ImagePtr image = DecodeImage(jpeg);
      EXPECT_EQ(image->width, c.width);
    } else {
      // Guards the table itself: a refused case must really exceed the limit. The product is taken
      // in 64 bits so that large sides cannot overflow int.
      EXPECT_GT(static_cast<std::int64_t>(c.width) * c.height, platform::kPicturePixelLimit);
      EXPECT_THROW(DecodeImage(jpeg), std::runtime_error) << c.width << "x" << c.height;
    }
  }
}

// Gives each test a folder of its own under the temporary directory; the random number keeps runs
// at the same time apart.
class PictureFileTest : public ::testing::Test {
 protected:
  PictureFileTest() {
    std::random_device seed;
    folder_ = fs::temp_directory_path() / ("vonkel-pictures-" + std::to_string(seed()));
    fs::create_directories(folder_);
  }
  ~PictureFileTest() override {
    // With an error code remove_all reports failure instead of throwing, which in a destructor
    // would end the program.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // The text LoadImageFile fails with, or "" when it loads.
  static std::string FailureOf(const fs::path& path) {
    try {
      LoadImageFile(path.string());
      return "";
    } catch (const std::runtime_error& error) {
      return error.what();
    }
  }

  fs::path folder_;
};

TEST_F(PictureFileTest, OversizedOrOddFilesAreDamagedPictures) {
  const std::string damaged = "Cannot read the picture ";
  const fs::path huge = folder_ / "add_A.jpg";
  // One byte over the limit, the smallest size that has to be refused.
  testing::MakeSparseFile(huge, platform::kPictureFileLimit + 1);
  EXPECT_TRUE(FailureOf(huge).starts_with(damaged + huge.string())) << FailureOf(huge);

  const fs::path folder = folder_ / "addback_A.jpg";
  fs::create_directory(folder);
  EXPECT_TRUE(FailureOf(folder).starts_with(damaged)) << FailureOf(folder);

  const fs::path declared = folder_ / "add_E.jpg";
  const auto jpeg = testing::JpegDeclaring(23000, 23000);
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // it is loaded.
  std::ofstream(declared, std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
  EXPECT_TRUE(FailureOf(declared).starts_with(damaged)) << FailureOf(declared);

#ifndef _WIN32
  const fs::path pipe = folder_ / "addback_E.jpg";
  ASSERT_TRUE(testing::MakeFifo(pipe));
  // Opening a pipe for reading normally waits for a writer, and none exists here; the loader has
  // to refuse it without waiting, or the test would hang.
  EXPECT_TRUE(FailureOf(pipe).starts_with(damaged)) << FailureOf(pipe);
#endif

  // A missing file is not a damaged one: it keeps its own message, compared in full.
  EXPECT_EQ(FailureOf(folder_ / "none.jpg"), "Cannot open file " + (folder_ / "none.jpg").string());
}

}  // namespace
}  // namespace vonkel::ui
