/*
 * Checks that the package folders all derive from the current directory: AppFolderFrom makes a
 * folder name ending in a separator, and SetPackageFolders appends the subfolder names to it.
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
  SetPackageFolders(folders, AppFolderFrom(system));
  // The directory was set without a trailing separator, so the last one here comes from
  // AppFolderFrom.
  const std::string app = platform::NativeName("/srv/pkg/");
  EXPECT_EQ(folders.appfolder, app);
  EXPECT_EQ(folders.settingsfolder, app);
  EXPECT_EQ(folders.musicfolder, app + platform::NativeName("Music/"));
  EXPECT_EQ(folders.voicefolder, app + platform::NativeName("Sounds-afr/"));
  EXPECT_EQ(folders.fxfolder, app + platform::NativeName("fxsounds/"));
  system.current_directory = "/";
  EXPECT_EQ(AppFolderFrom(system), "/") << "a root folder gets no second separator";
}

}  // namespace
}  // namespace vonkel::app
