/*
 * Checks the search for the system's volume control program, which takes two folders, an existence
 * test and a file name and returns the first matching path, or nothing. The existence test is a
 * lambda over a set of paths, so no such program needs to be installed. One table uses the POSIX
 * constants and also records which path was asked first; the other uses Windows-like folders,
 * where a second program name comes into play. A separate test covers how folder and name are
 * joined.
 */
#include "app/volume_control.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/package_path.h"
#include "platform/posix/posix_volume_control.h"

namespace vonkel::app {
namespace {

struct SearchCase {
  const char* name;
  std::set<std::string> existing;
  std::optional<std::string> expected;
};

class FindVolumeControlTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FindVolumeControlTest, TakesTheFirstFolderThatHoldsTheUtility) {
  std::vector<std::string> asked;
  const auto exists = [&](const std::string& path) {
    // Each probe is recorded before it is answered, so the test can check the order of the search
    // as well as its result.
    asked.push_back(path);
    return GetParam().existing.count(path) != 0;
  };
  EXPECT_EQ(FindVolumeControl(platform::kPosixOperatingSystemFolder, platform::kPosixSystemFolder,
                              exists, platform::kPosixVolumeControlFileName),
            GetParam().expected);
  // The operating system's folder is always asked first.
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), "/usr/bin/pavucontrol");
}

// OtherNameOnly shows that the whole name must match: pavucontrol-qt does not pass for
// pavucontrol.
INSTANTIATE_TEST_SUITE_P(
    Table, FindVolumeControlTest,
    ::testing::Values(
        SearchCase{
            "Both", {"/usr/bin/pavucontrol", "/usr/local/bin/pavucontrol"}, "/usr/bin/pavucontrol"},
        SearchCase{"OnlyFirst", {"/usr/bin/pavucontrol"}, "/usr/bin/pavucontrol"},
        SearchCase{"OnlySecond", {"/usr/local/bin/pavucontrol"}, "/usr/local/bin/pavucontrol"},
        SearchCase{"Neither", {}, std::nullopt},
        SearchCase{"OtherNameOnly", {"/usr/bin/pavucontrol-qt"}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindVolumeControlTest, FolderWithoutClosingSeparatorGetsOne) {
  // The folder /opt/sound comes in without a closing separator; plain joining would ask for
  // /opt/soundpavucontrol, which the lambda rejects.
  const std::string wanted = platform::NativeName("/opt/sound/pavucontrol");
  const auto exists = [&](const std::string& path) { return path == wanted; };
  EXPECT_EQ(
      FindVolumeControl("/opt/nothing", platform::NativeName("/opt/sound"), exists, "pavucontrol"),
      wanted);
}

struct WindowsCase {
  const char* name;
  std::set<std::string> existing;  // package-style paths, converted to the system's own
  std::optional<std::string> expected;
};

class FindWindowsVolumeControlTest : public ::testing::TestWithParam<WindowsCase> {};

// The search goes name by name, not folder by folder: with SndVol.exe in /windows/ and
// sndvol32.exe in /windows/system32/, the old name wins although its folder comes second.
TEST_P(FindWindowsVolumeControlTest, TakesTheOldNameFirstThenTheNewOne) {
  const auto exists = [&](const std::string& path) {
    for (const std::string& existing : GetParam().existing) {
      if (platform::NativeName(existing) == path) return true;
    }
    return false;
  };
  const auto expected = GetParam().expected
                            ? std::optional(platform::NativeName(*GetParam().expected))
                            : std::nullopt;
  EXPECT_EQ(FindVolumeControl(platform::NativeName("/windows/"),
                              platform::NativeName("/windows/system32/"), exists, "sndvol32.exe"),
            expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FindWindowsVolumeControlTest,
    ::testing::Values(WindowsCase{"OldNameInSystemFolderBeatsNewNameInWindowsFolder",
                                  {"/windows/SndVol.exe", "/windows/system32/sndvol32.exe"},
                                  "/windows/system32/sndvol32.exe"},
                      WindowsCase{"NewNameInWindowsFolder",
                                  {"/windows/SndVol.exe", "/windows/system32/SndVol.exe"},
                                  "/windows/SndVol.exe"},
                      WindowsCase{"NewNameInSystemFolder",
                                  {"/windows/system32/SndVol.exe"},
                                  "/windows/system32/SndVol.exe"},
                      WindowsCase{"Neither", {"/windows/system32/sndvol.exe.bak"}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vonkel::app
