// Not a check: writes pictures of the farewell window, composed with the pictures of a demo
// package, for people to look at. Runs only when VONKEL_FAREWELL_PACKAGE names such a folder
// (made by tools/demo-package/make-demo-package.sh); the PNG files go to VONKEL_FAREWELL_SHOTS,
// /tmp/farewell unless set.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "farewell/farewell_window.h"
#include "platform/package_path.h"
#include "support/headless_app.h"

namespace vonkel::farewell {
namespace {

TEST(FarewellScreenshot, EachLanguageWithTheDemoPackage) {
  const char* package = std::getenv("VONKEL_FAREWELL_PACKAGE");
  if (package == nullptr || *package == '\0') {
    GTEST_SKIP() << "set VONKEL_FAREWELL_PACKAGE to a demo package folder to write screenshots";
  }
  const char* shots_env = std::getenv("VONKEL_FAREWELL_SHOTS");
  const std::string shots = shots_env != nullptr && *shots_env ? shots_env : "/tmp/farewell";
  std::filesystem::create_directories(shots);

  for (const char language : {'A', 'E'}) {
    testing::HeadlessApp h;
    FarewellWindow form(h.app, platform::WithTrailingSeparator(package), language);
    form.double_buffered = true;
    form.SetFormBounds({0, 0, 800, 600});
    form.LoadFarewellPictures();
    ASSERT_FALSE(form.view().closing_by_itself) << "the package lacks a farewell picture";
    form.Show();
    h.Advance(100);
    const std::string stem = shots + "/farewell_" + language;
    EXPECT_TRUE(form.canvas().SavePng(stem + "_open.png"));

    // The pointer resting on the exit button: hover picture and tooltip.
    h.video.MoveTo(762, 570).Wait(ui::ImageButton::kHintDelayMs + 100);
    h.Run();
    EXPECT_TRUE(form.canvas().SavePng(stem + "_hint.png"));

    // Scrolled half-way down the advert.
    h.video.MoveTo(300, 300);
    h.Run();
    dynamic_cast<ui::ImageView&>(*form.FindComponent("advert_view")).Scroll(0, 400);
    h.Advance(50);
    EXPECT_TRUE(form.canvas().SavePng(stem + "_scrolled.png"));
  }
}

}  // namespace
}  // namespace vonkel::farewell
