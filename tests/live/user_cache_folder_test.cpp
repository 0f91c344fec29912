// A cache folder is opened only when nobody but the user (or the superuser) can change it or
// what leads to it: a link someone else made, or a folder others may write to, is refused; the
// user's own links on the way, and shared folders where only an entry's owner may remove it
// (/tmp's sticky bit), are not.

#include "platform/posix/user_cache_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace vonkel::platform {
namespace {

namespace fs = std::filesystem;

// Only the cases marked `needs_root` hand anything to this account, so it is used only when the
// test runs as uid 0.
constexpr uid_t kOtherAccount = 65534;  // nobody

struct Case {
  const char* what;
  // Lays out the test's folder; returns the cache folder's path in it.
  std::function<fs::path(const fs::path&)> prepare;
  bool opened;
  bool needs_root = false;  // to make something another account's
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

// lchown changes a link itself, not what it points to, and a group of -1 leaves the group alone. A
// failed ASSERT returns only from this function, so the caller has to check for it.
void Own(const fs::path& path, uid_t owner) {
  ASSERT_EQ(lchown(path.c_str(), owner, static_cast<gid_t>(-1)), 0) << path;
}

const Case kCases[] = {
    {"missing folders are made private",
     [](const fs::path& root) { return root / "cache" / "vonkel" / "music"; }, true},
    {"the folder itself a link",
     [](const fs::path& root) {
       fs::create_directories(root / "elsewhere");
       // The link's target is private (0700), so its mode is no ground for the refusal.
       fs::permissions(root / "elsewhere", fs::perms::owner_all);
       fs::create_directories(root / "cache" / "vonkel");
       fs::create_directory_symlink(root / "elsewhere", root / "cache" / "vonkel" / "music");
       return root / "cache" / "vonkel" / "music";
     },
     false},
    {"the folder writable by others",
     [](const fs::path& root) {
       fs::create_directories(root / "cache" / "vonkel" / "music");
       // Set afterwards because the umask trims the mode of a newly created folder; this gives
       // exactly 0777.
       fs::permissions(root / "cache" / "vonkel" / "music", fs::perms::all);
       return root / "cache" / "vonkel" / "music";
     },
     false},
    {"a folder on the way writable by others",
     [](const fs::path& root) {
       fs::create_directories(root / "shared");
       fs::permissions(root / "shared", fs::perms::all);
       return root / "shared" / "vonkel" / "music";
     },
     false},
    {"a shared folder on the way with the sticky bit",
     [](const fs::path& root) {
       fs::create_directories(root / "shared");
       // Mode 01777: only the sticky bit differs from the refused case above.
       fs::permissions(root / "shared", fs::perms::all | fs::perms::sticky_bit);
       return root / "shared" / "vonkel" / "music";
     },
     true},
    {"the user's own link on the way",
     [](const fs::path& root) {
       fs::create_directories(root / "real-home");
       // A relative target is resolved from the link's own folder, so this leads to `real-home`
       // under the root.
       fs::create_directory_symlink("real-home", root / "home");
       return root / "home" / "vonkel" / "music";
     },
     true},
    {"another account's link on the way",
     [](const fs::path& root) {
       fs::create_directories(root / "real-home");
       fs::create_directory_symlink("real-home", root / "home");
       // Only the link changes hands; `real-home` stays the user's, unlike in the next two cases,
       // where a folder does.
       Own(root / "home", kOtherAccount);
       return root / "home" / "vonkel" / "music";
     },
     false, true},
    {"another account's folder on the way",
     [](const fs::path& root) {
       fs::create_directories(root / "shared" / "vonkel");
       // The parent is the accepted sticky kind, which leaves the owner of `vonkel` as the ground
       // for refusal.
       fs::permissions(root / "shared", fs::perms::all | fs::perms::sticky_bit);
       Own(root / "shared" / "vonkel", kOtherAccount);
       return root / "shared" / "vonkel" / "music";
     },
     false, true},
    {"another account's folder itself",
     [](const fs::path& root) {
       fs::create_directories(root / "cache" / "vonkel" / "music");
       fs::permissions(root / "cache" / "vonkel" / "music", fs::perms::owner_all);
       Own(root / "cache" / "vonkel" / "music", kOtherAccount);
       return root / "cache" / "vonkel" / "music";
     },
     false, true},
};

class PrivateFolderTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // The process id keeps parallel test processes apart, the counter the tests within one
    // process.
    root_ = fs::temp_directory_path() /
            ("vonkel-private-folder-" + std::to_string(getpid()) + "-" + std::to_string(++count_));
    fs::create_directories(root_);
    // With a umask of 0 the root would be 0777, and the cases expected to open would have a folder
    // on the way that others may write to.
    fs::permissions(root_, fs::perms::owner_all);
  }
  // remove_all deletes links without following them.
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  // Static because GoogleTest makes a new fixture object for each test.
  static inline int count_ = 0;
};

TEST_P(PrivateFolderTest, OpensOnlyAFolderNobodyElseCanChange) {
  const Case& c = GetParam();
  if (c.needs_root && geteuid() != 0) GTEST_SKIP() << "needs root to make another account's";
  const fs::path folder = c.prepare(root_);
  // Own may have failed inside `prepare`, which still returns a path; going on would test the
  // wrong layout.
  if (HasFatalFailure()) return;
  std::string reason;
  const int descriptor = OpenPrivateFolder(folder.string(), true, reason);
  EXPECT_EQ(descriptor >= 0, c.opened) << reason;
  if (descriptor >= 0) {
    struct stat info {};
    // Asks the descriptor, not the path, so the checks concern the very folder that was opened.
    ASSERT_EQ(fstat(descriptor, &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, geteuid());
    // No group or other bits may be set: 0700 & 077 is 0, while 0750 & 077 is 050 and fails.
    EXPECT_EQ(info.st_mode & 077, 0u) << "a made folder is private";
    close(descriptor);
  } else {
    EXPECT_FALSE(reason.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PrivateFolderTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // Test names allow only letters, digits and underscores, and must be
                           // unique: "the user's own link on the way" becomes
                           // "the_user_s_own_link_on_the_way".
                           std::string name = info.param.what;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace vonkel::platform
