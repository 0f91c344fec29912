/*
 * Checks that the package folder is the system's current directory with a closing separator, and
 * that the settings, music, voice and sound-effects folders are all built from it.
 */
#include "app/folders.h"

#include <gtest/gtest.h>

#include "platform/package_path.h"
#include "support/fake_system_info.h"

namespace vonkel::app {
namespace {

TEST(FoldersTest, PackageFoldersComeFromTheCurrentDirectory) {
  testing::FakeSystemInfo system;
  system.current_directory = platform::NativeName("/srv/pkg");
  Folders folders;
  SetPackageFolders(folders, PackageFolderFrom(system));
  const std::string app = platform::NativeName("/srv/pkg/");
  EXPECT_EQ(folders.package_folder, app);
  EXPECT_EQ(folders.settings_folder, app);
  EXPECT_EQ(folders.music_folder, app + platform::NativeName("Music/"));
  EXPECT_EQ(folders.voice_folder, app + platform::NativeName("Sounds-afr/"));
  EXPECT_EQ(folders.sound_effects_folder, app + platform::NativeName("fxsounds/"));
  // The root already ends in its separator, so appending one more would give "//".
  system.current_directory = "/";
  EXPECT_EQ(PackageFolderFrom(system), "/") << "a root folder gets no second separator";
}

}  // namespace
}  // namespace vonkel::app
