// Xlib is pointed at the menu's Compose cache folder only where it would use it, the folder is
// private to the user, and the environment is as it was once the video has started.

#include "platform/x11/x11_compose_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "support/scoped_environment.h"

namespace vonkel::platform {
namespace {

namespace fs = std::filesystem;

using testing::EnvironmentVariable;
using testing::ScopedEnvironment;

// One row of the table: the state before, then whether the pointer should take effect. The same
// body runs for every row and branches only on `points`.
struct Case {
  const char* what;
  // nullopt means unset, which is kept apart from set but empty.
  std::optional<std::string> variable;  // XCOMPOSECACHE before
  bool xlib_uses_cache;
  std::string folder;                            // under the test's own folder
  std::function<void(const fs::path&)> prepare;  // given the test's folder
  bool points;
};

// GoogleTest finds this by argument-dependent lookup and names a failing row by its description.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

class ComposeCacheTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart; a leftover folder from an
    // earlier process with the same id is removed first.
    root_ = fs::temp_directory_path() / ("vonkel-compose-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  ScopedEnvironment variable_{"XCOMPOSECACHE"};
  fs::path root_;
};

TEST_P(ComposeCacheTest, NamesAPrivateFolderOnlyWhereXlibUsesItAndPutsTheEnvironmentBack) {
  const Case& c = GetParam();
  variable_.Set(c.variable);
  if (c.prepare) c.prepare(root_);
  // Joining an empty name would add a trailing slash, so the path would differ from `root_` and
  // the loop below would also check the test's own folder, whose mode depends on the umask.
  const std::string folder = c.folder.empty() ? root_.string() : (root_ / c.folder).string();
  {
    // The inner block ends the pointer's life before the last check, which looks at the
    // environment after its destructor.
    const ComposeCachePointer pointer(folder, c.xlib_uses_cache);
    if (c.points) {
      EXPECT_EQ(pointer.folder(), folder);
      EXPECT_EQ(EnvironmentVariable("XCOMPOSECACHE"), folder);
      struct stat info {};
      ASSERT_EQ(stat(folder.c_str(), &info), 0);
      EXPECT_TRUE(S_ISDIR(info.st_mode));
      EXPECT_EQ(info.st_mode & 022, 0u) << "Xlib refuses a folder others can write to";
      // What was made is the user's alone, as Xlib wants its cache folders.
      for (fs::path made = folder; made != root_; made = made.parent_path()) {
        // For "cache/vonkel/compose" this checks compose, vonkel and cache, then stops at `root_`;
        // for the existing folder it checks nothing.
        ASSERT_EQ(stat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 077, 0u) << made;
      }
    } else {
      EXPECT_EQ(pointer.folder(), "");
      EXPECT_EQ(EnvironmentVariable("XCOMPOSECACHE"), c.variable);
    }
  }
  EXPECT_EQ(EnvironmentVariable("XCOMPOSECACHE"), c.variable);
}

void MakeShared(const fs::path& root) {
  fs::create_directories(root / "shared");
  // Set separately because the umask would strip write bits from a folder as it is created.
  fs::permissions(root / "shared", fs::perms::all);
}

void PutFileInTheWay(const fs::path& root) {
  // The temporary stream closes at the end of the statement, so the file exists before the pointer
  // tries to make a folder beneath it.
  std::ofstream(root / "file") << "not a folder";
}

INSTANTIATE_TEST_SUITE_P(
    Environments, ComposeCacheTest,
    ::testing::Values(
        Case{"new folders are made", std::nullopt, true, "cache/vonkel/compose", nullptr, true},
        Case{"an existing folder", std::nullopt, true, "", nullptr, true},
        Case{"the user chose a cache", "/elsewhere", true, "compose", nullptr, false},
        Case{"an empty choice is a choice", "", true, "compose", nullptr, false},
        Case{"xlib would not use one", std::nullopt, false, "compose", nullptr, false},
        Case{"a folder others can write to", std::nullopt, true, "shared", MakeShared, false},
        Case{"a file in the way", std::nullopt, true, "file/compose", PutFileInTheWay, false},
        Case{"an equals sign in the path", std::nullopt, true, "a=b/compose", nullptr, false}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name) {
        // GoogleTest allows only letters, digits and underscores here: "new folders are made"
        // becomes "new_folders_are_made".
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(ComposeCacheFolderTest, LiesInTheUsersCacheFolder) {
  ScopedEnvironment home("HOME", "/home/anna");
  ScopedEnvironment cache("XDG_CACHE_HOME", nullptr);
  EXPECT_EQ(ComposeCacheFolder(), "/home/anna/.cache/vonkel/compose");
  cache.Set("/var/cache/anna/");
  EXPECT_EQ(ComposeCacheFolder(), "/var/cache/anna/vonkel/compose");
  // A relative XDG_CACHE_HOME is invalid and ignored.
  cache.Set("cache");
  EXPECT_EQ(ComposeCacheFolder(), "/home/anna/.cache/vonkel/compose");
  // XDG_CACHE_HOME still holds the relative path, so neither variable gives a base and the result
  // is empty.
  home.Set(nullptr);
  EXPECT_EQ(ComposeCacheFolder(), "");
}

}  // namespace
}  // namespace vonkel::platform
