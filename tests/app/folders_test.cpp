#include "app/folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/package_path.h"
#include "support/fake_system_info.h"

namespace vonkel::app {
namespace {

namespace fs = std::filesystem;

class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("vonkel-folders-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    system_.current_directory = root_.string();
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  testing::FakeSystemInfo system_;
};

TEST_F(FoldersTest, ProfileFolderIsLowerCasedAndItsDocumentsFolderCreated) {
  fs::create_directories(root_ / "allusers");
  // The value is taken lower-cased; the case-blind lookup still reaches the real folder.
  fs::create_directories(root_ / "Shared");
  system_.environment = {"PATH=/bin", "ALLUSERSPROFILE=" + (root_ / "Shared").string()};
  const std::string lower_root = platform::AsciiLower(root_.string());
  const std::string result = GetDocumentsFolder(system_);
  EXPECT_EQ(result, platform::NativeName(lower_root + "/shared/documents/"));
  EXPECT_TRUE(fs::is_directory(root_ / "Shared" / "documents"));
  EXPECT_EQ(GetDocumentsFolder(system_), result) << "two calls give the same text";
}

TEST_F(FoldersTest, EnvironmentBlockRules) {
  fs::create_directories(root_ / "a");
  fs::create_directories(root_ / "b");
  const std::string a = (root_ / "a").string();
  const std::string b = (root_ / "b").string();
  const std::string lower = platform::AsciiLower(root_.string());
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    std::string expected;
  } cases[] = {
      {"no entry: the shared system folder", {"HOME=/root"}, system_.system_folder},
      {"empty value: the shared system folder", {"ALLUSERSPROFILE="}, system_.system_folder},
      {"trailing separator is not doubled",
       {"ALLUSERSPROFILE=" + a + platform::kPathSeparator},
       platform::NativeName(lower + "/a/documents/")},
      {"a name that merely ends in the key, earlier in the block, wins",
       {"XALLUSERSPROFILE=" + a, "ALLUSERSPROFILE=" + b},
       platform::NativeName(lower + "/a/documents/")},
      {"a value holding the key counts too",
       {"NOTE=allusersprofile=" + b, "ALLUSERSPROFILE=" + a},
       platform::NativeName(lower + "/b/documents/")},
      {"upper-case key", {"AllUsersProfile=" + a}, platform::NativeName(lower + "/a/documents/")},
  };
  for (const Case& c : cases) {
    system_.environment = c.environment;
    EXPECT_EQ(GetDocumentsFolder(system_), c.expected) << c.what;
  }
}

// Not on Windows: its paths end at 260 characters.
#ifndef _WIN32
TEST_F(FoldersTest, ValueIsCutAfterAThousandCharacters) {
  // A folder path of exactly 1000 characters, made of names short enough for the file system.
  std::string path = platform::AsciiLower(root_.string());
  fs::path real = root_;
  while (path.size() + 201 <= 1000) {
    path += "/" + std::string(200, 'q');
    real /= std::string(200, 'q');
  }
  const size_t last = 1000 - path.size() - 1;
  path += "/" + std::string(last, 'r');
  real /= std::string(last, 'r');
  ASSERT_EQ(path.size(), 1000u);
  fs::create_directories(real);
  system_.environment = {"ALLUSERSPROFILE=" + path + "IGNORED/more"};
  EXPECT_EQ(GetDocumentsFolder(system_), path + "/documents/");
  EXPECT_TRUE(fs::is_directory(real / "documents"));
}
#endif

TEST_F(FoldersTest, FileNamedDocumentsMakesTheCurrentDirectoryTheDocumentsFolder) {
  std::ofstream(root_ / "documents") << "not a folder";
  system_.environment = {"ALLUSERSPROFILE=" + root_.string()};
  EXPECT_FALSE(FolderExists(root_.string() + "/documents"));
  EXPECT_EQ(GetDocumentsFolder(system_), root_.string() + platform::kPathSeparator);
}

TEST_F(FoldersTest, PackageFoldersComeFromTheCurrentDirectory) {
  Folders folders;
  SetPackageFolders(folders, AppFolderFrom(system_));
  const std::string app = root_.string() + platform::kPathSeparator;
  EXPECT_EQ(folders.appfolder, app);
  EXPECT_EQ(folders.settingsfolder, app);
  EXPECT_EQ(folders.musicfolder, app + platform::NativeName("Music/"));
  EXPECT_EQ(folders.voicefolder, app + platform::NativeName("Sounds-afr/"));
  EXPECT_EQ(folders.fxfolder, app + platform::NativeName("fxsounds/"));
  system_.current_directory = "/";
  EXPECT_EQ(AppFolderFrom(system_), "/") << "a root folder gets no second separator";
}

TEST_F(FoldersTest, FolderIsFoundWithoutRegardToCaseAndAFileIsNoFolder) {
  fs::create_directories(root_ / "Sounds-afr");
  std::ofstream(root_ / "Sounds-afr" / "m2.wav") << "x";
  const std::string base = root_.string() + "/";
  EXPECT_TRUE(FolderExists(base + "SOUNDS-afr"));
  EXPECT_FALSE(FolderExists(base + "sounds-afr/M2.WAV"));
  EXPECT_FALSE(FolderExists(base + "missing"));
}

}  // namespace
}  // namespace vonkel::app
