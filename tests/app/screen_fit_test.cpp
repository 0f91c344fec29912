// The decision between switching, centring and filling the screen, for every choice.

#include "app/screen_fit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vonkel::app {
namespace {

// One row of the table: the first four values after the name set the scene, the last two are the
// expected outcome.
struct FitCase {
  const char* name;
  // Without a value there is no administrator's choice, and the package's file is asked instead.
  std::optional<ScreenSetting> choice;
  bool package_wants_switch;
  ScreenSize before;     // the screen before any switch
  bool switch_possible;  // a switch, when tried, makes the screen 800x600
  ScreenFit fit;
  bool switch_tried;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name on a
// failure, where it would otherwise dump the bytes of the struct.
void PrintTo(const FitCase& c, std::ostream* out) {
  *out << c.name;
}

class ScreenFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(ScreenFitTest, Decides) {
  const FitCase& c = GetParam();
  bool tried = false, file_read = false;
  // The switch hook overwrites this copy and the size hook reads it by reference, so a size asked
  // for after the switch is the new one.
  ScreenSize screen = c.before;
  // Designated initializers must follow the order in which the members are declared, so the hooks
  // cannot be rearranged here alone.
  const ScreenFit fit = DecideScreenFit(c.choice, {.package_wants_switch =
                                                       [&] {
                                                         file_read = true;
                                                         return c.package_wants_switch;
                                                       },
                                                   .switch_to_design_size =
                                                       [&] {
                                                         tried = true;
                                                         // A refused switch leaves the old size in place, and
                                                         // the decision then depends on whether 800x600 fits
                                                         // in it.
                                                         if (c.switch_possible) screen = {800, 600};
                                                         return c.switch_possible;
                                                       },
                                                   .screen_size = [&] { return screen; }});
  EXPECT_EQ(fit, c.fit);
  EXPECT_EQ(tried, c.switch_tried);
  // Reading the file when a choice exists fails the test just as much as not reading it when there
  // is none.
  EXPECT_EQ(file_read, !c.choice.has_value()) << "the file counts only without a choice";
}

// The mode list offers 800x600 and the switch is made without a word against it, yet the
// display keeps its size: the menu would lie beyond the screen's edges.
TEST(ScreenFitUnnoticedFailureTest, ASmallScreenThatStaysSmallAfterTheSwitchIsTooSmall) {
  // The switch hook does nothing, so the size read afterwards is still 640x480, which is below
  // 800x600 in both directions.
  const ScreenFit fit =
      DecideScreenFit(ScreenSetting::kSwitch, {.package_wants_switch = [] { return true; },
                                               .switch_to_design_size = [] {},
                                               .screen_size =
                                                   [] {
                                                     return ScreenSize{640, 480};
                                                   }});
  EXPECT_EQ(fit, ScreenFit::kTooSmallForSwitch);
}

constexpr ScreenSize kFullHd{1920, 1080}, kDesign{800, 600}, kSmall{640, 480};
// Wide enough at 1024 but too low at 576 against 600: one short side is enough to make the screen
// too small.
constexpr ScreenSize kWideButLow{1024, 576};

// A refused switch ends in three ways: 1920x1080 is scaled, 640x480 is too small, and a screen
// already at 800x600 counts as the design size. Plain scaling applies to larger screens; at
// 800x600 or 640x480 the result is the design size. The closing lambda turns each row's name into
// the test's name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Choices, ScreenFitTest,
    ::testing::Values(
        // The package's file alone, as before: a switch, else the screen's own size.
        FitCase{"file_switches", std::nullopt, true, kFullHd, true, ScreenFit::kDesignSize, true},
        FitCase{"file_switch_impossible_on_a_big_screen", std::nullopt, true, kFullHd, false,
                ScreenFit::kScaledForSwitch, true},
        FitCase{"file_switch_impossible_on_a_small_screen", std::nullopt, true, kSmall, false,
                ScreenFit::kTooSmallForSwitch, true},
        FitCase{"file_switch_impossible_on_a_low_screen", std::nullopt, true, kWideButLow, false,
                ScreenFit::kTooSmallForSwitch, true},
        FitCase{"file_already_800x600", std::nullopt, true, kDesign, false, ScreenFit::kDesignSize,
                true},
        FitCase{"file_says_no", std::nullopt, false, kFullHd, true, ScreenFit::kDesignSize, false},
        // The administrator's choice, whatever the file says.
        FitCase{"scale", ScreenSetting::kScale, true, kFullHd, true, ScreenFit::kScaled, false},
        FitCase{"scale_on_800x600", ScreenSetting::kScale, false, kDesign, true,
                ScreenFit::kDesignSize, false},
        FitCase{"scale_on_a_small_screen", ScreenSetting::kScale, false, kSmall, true,
                ScreenFit::kDesignSize, false},
        FitCase{"centre", ScreenSetting::kCentre, true, kFullHd, true, ScreenFit::kDesignSize,
                false},
        FitCase{"switch", ScreenSetting::kSwitch, false, kFullHd, true, ScreenFit::kDesignSize,
                true},
        FitCase{"switch_refused", ScreenSetting::kSwitch, false, kFullHd, false,
                ScreenFit::kScaledForSwitch, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Counterpart of the small screen above: the switch again changes nothing, but 1280x720 has room
// for 800x600, so the menu is scaled rather than given up.
TEST(ScreenFitTest, ASwitchTheDisplayIgnoredCountsByTheScreenLeft) {
  // The switch was made but the screen kept its size (Xwayland refuses RandR changes).
  const ScreenFit fit =
      DecideScreenFit(ScreenSetting::kSwitch, {.package_wants_switch = [] { return true; },
                                               .switch_to_design_size = [] {},
                                               .screen_size =
                                                   [] {
                                                     return ScreenSize{1280, 720};
                                                   }});
  EXPECT_EQ(fit, ScreenFit::kScaledForSwitch);
}

}  // namespace
}  // namespace vonkel::app
