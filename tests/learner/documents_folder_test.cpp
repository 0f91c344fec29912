/*
 * Runs GetDocumentsFolder against a fake environment block and real temporary folders, checking
 * the returned text and, in some tests, the folder created on disk. A test prepares folders under
 * its own fresh root, sets system_.environment and then calls the function, which takes the
 * environment and the current directory from the fake system object.
 */
#include "learner/documents_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/package_path.h"
#include "support/fake_system_info.h"

namespace vonkel::learner {
namespace {

namespace fs = std::filesystem;

class DocumentsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ =
        fs::temp_directory_path() /
        ("vonkel-documents-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by a run that stopped early could otherwise make a creation check pass by
    // accident.
    fs::remove_all(root_);
    fs::create_directories(root_);
    system_.current_directory = root_.string();
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  testing::FakeSystemInfo system_;
};

TEST_F(DocumentsFolderTest, ProfileFolderIsLowerCasedAndItsDocumentsFolderCreated) {
  fs::create_directories(root_ / "allusers");
  // The value is taken lower-cased; the case-blind lookup still reaches the real folder.
  fs::create_directories(root_ / "Shared");
  system_.environment = {"PATH=/bin", "ALLUSERSPROFILE=" + (root_ / "Shared").string()};
  const std::string lower_root = platform::AsciiLower(root_.string());
  const std::string result = GetDocumentsFolder(system_);
  // The returned text is lower case although the folder on disk keeps its capital S, so text and
  // disk are checked separately.
  EXPECT_EQ(result, platform::NativeName(lower_root + "/shared/documents/"));
  EXPECT_TRUE(fs::is_directory(root_ / "Shared" / "documents"));
  EXPECT_EQ(GetDocumentsFolder(system_), result) << "two calls give the same text";
}

TEST_F(DocumentsFolderTest, EnvironmentBlockRules) {
  fs::create_directories(root_ / "a");
  fs::create_directories(root_ / "b");
  const std::string a = (root_ / "a").string();
  const std::string b = (root_ / "b").string();
  const std::string lower = platform::AsciiLower(root_.string());
  // The expectations describe a case-blind search for the key with its equals sign anywhere in the
  // block, the first hit winning. With XALLUSERSPROFILE the hit starts at the entry's second
  // character, giving folder a before the exact entry for b is reached.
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
TEST_F(DocumentsFolderTest, ValueIsCutAfterAThousandCharacters) {
  // A folder path of exactly 1000 characters, made of names short enough for the file system.
  std::string path = platform::AsciiLower(root_.string());
  fs::path real = root_;
  // Each round adds a slash and 200 letters. From a root of 60 characters four rounds give 864,
  // and the last name gets 1000 - 864 - 1 = 135. The variable path holds the lower-cased text,
  // real the same folders under the root's true spelling.
  while (path.size() + 201 <= 1000) {
    path += "/" + std::string(200, 'q');
    real /= std::string(200, 'q');
  }
  const size_t last = 1000 - path.size() - 1;
  path += "/" + std::string(last, 'r');
  real /= std::string(last, 'r');
  ASSERT_EQ(path.size(), 1000u);
  fs::create_directories(real);
  // The cut counts the value without its key and comes before the documents part is added, so the
  // result itself is longer than 1000 characters.
  system_.environment = {"ALLUSERSPROFILE=" + path + "IGNORED/more"};
  EXPECT_EQ(GetDocumentsFolder(system_), path + "/documents/");
  EXPECT_TRUE(fs::is_directory(real / "documents"));
}
#endif

TEST_F(DocumentsFolderTest, FileNamedDocumentsMakesTheCurrentDirectoryTheDocumentsFolder) {
  std::ofstream(root_ / "documents") << "not a folder";
  system_.environment = {"ALLUSERSPROFILE=" + root_.string()};
  // The file blocks the folder's creation, and the fallback is the current directory, which SetUp
  // set to the root. Unlike the profile value, it keeps its capitals.
  EXPECT_EQ(GetDocumentsFolder(system_), root_.string() + platform::kPathSeparator);
}

}  // namespace
}  // namespace vonkel::learner
