// Package file names: matched case-blind, looked up once, and never waited on when the
// storage stalls or the program is asked to end.

#include "platform/package_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/watched_call.h"
#include "support/file_system_text.h"

namespace vonkel::platform {
namespace {

namespace fs = std::filesystem;
using testing::AsTheFileSystemCompares;

// Each test gets its own root, holding the folder Sounds-afr with one file, m2.wav, and one
// subfolder, Words. Tests that count entries rely on exactly these two.
class PackagePathTest : public ::testing::Test {
 protected:
  PackagePathTest() {
    std::random_device seed;
    root_ = fs::temp_directory_path() /
            ("vonkel-package-path-" + std::to_string(seed()) + std::to_string(seed()));
    fs::create_directories(root_ / "Sounds-afr" / "Words");
    std::ofstream(root_ / "Sounds-afr" / "m2.wav") << "x";
  }
  ~PackagePathTest() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Ends in a separator, so tests append names directly.
  std::string base() const { return root_.string() + "/"; }

  fs::path root_;
};

TEST_F(PackagePathTest, NamesAreMatchedWithoutRegardToCase) {
  const std::string real = base() + "Sounds-afr/m2.wav";
  for (const std::string& asked : {base() + NativeName("sounds-afr\\m2.wav"),
                                   base() + "SOUNDS-AFR/M2.WAV", base() + "sounds-AFR/M2.wav"}) {
    const std::optional<std::string> found = FindPackageFile(asked);
    ASSERT_TRUE(found) << asked;
    // Both sides go through the same conversion, because a file system that ignores case lets a
    // found path keep the letters it was asked with.
    EXPECT_EQ(AsTheFileSystemCompares(*found), AsTheFileSystemCompares(real)) << asked;
    EXPECT_EQ(AsTheFileSystemCompares(ResolveCase(asked)), AsTheFileSystemCompares(real));
  }
  // A missing part is kept as written.
  EXPECT_EQ(ResolveCase(base() + "Sounds-afr/missing/M2.wav"),
            NativeName(base() + "Sounds-afr/missing/M2.wav"));
}

// Where letter case counts, the two folders stand side by side and each spelling must give its
// own. Elsewhere the second call finds the first folder and creates nothing.
TEST_F(PackagePathTest, ExactMatchWinsOverACaseBlindOne) {
  fs::create_directories(root_ / "music");
  fs::create_directories(root_ / "Music");
  EXPECT_EQ(ResolveCase(base() + "Music"), NativeName(base() + "Music"));
  EXPECT_EQ(ResolveCase(base() + "music"), NativeName(base() + "music"));
}

TEST_F(PackagePathTest, EntryIsFoundOnlyWhenOfTheKindAsked) {
  struct Case {
    const char* name;
    bool file, folder, any;
  };
  std::vector<Case> cases = {{"sounds-afr/M2.wav", true, false, true},
                             {"SOUNDS-AFR", false, true, true},
                             {"sounds-afr/missing.wav", false, false, false}};
#ifndef _WIN32
  // A link to nothing is neither a file nor a folder, but its name is still taken, so only kAny
  // finds it.
  fs::create_symlink(root_ / "gone", root_ / "Dangling");
  cases.push_back({"dangling", false, false, true});
#endif
  for (const Case& c : cases) {
    const std::string path = base() + c.name;
    EXPECT_EQ(FindPackageEntry(path, EntryKind::kFile).has_value(), c.file) << c.name;
    EXPECT_EQ(FindPackageEntry(path, EntryKind::kFolder).has_value(), c.folder) << c.name;
    EXPECT_EQ(FindPackageEntry(path, EntryKind::kAny).has_value(), c.any) << c.name;
  }
}

TEST_F(PackagePathTest, FolderIsListedFromWhereItIsFound) {
  const std::optional<FolderListing> listing = ListPackageFolder(base() + "SOUNDS-AFR/");
  ASSERT_TRUE(listing);
  EXPECT_EQ(AsTheFileSystemCompares(listing->folder),
            AsTheFileSystemCompares(base() + "Sounds-afr/"));
  ASSERT_EQ(listing->entries.size(), 2u);
  for (const FolderEntry& entry : listing->entries) {
    // Each flag must be set for exactly one of the two names, so an entry marked as both or as
    // neither fails.
    EXPECT_EQ(entry.ordinary_file, entry.name == "m2.wav") << entry.name;
    EXPECT_EQ(entry.folder, entry.name == "Words") << entry.name;
  }
  // An empty listing is an answer: nothing is there. Storage that stalls gives no listing at all,
  // and callers can tell the two apart.
  const std::optional<FolderListing> missing = ListPackageFolder(base() + "Music/");
  ASSERT_TRUE(missing) << "a missing folder answers at once";
  EXPECT_TRUE(missing->entries.empty());
}

// The result is true although one path is a folder and another doesn't exist: neither counts as a
// failure to remove.
TEST_F(PackagePathTest, RemovingLeavesFoldersAlone) {
  const std::string folder = base() + "Sounds-afr/";
  EXPECT_TRUE(RemovePackageFiles({folder + "m2.wav", folder + "Words", folder + "gone.wav"}));
  EXPECT_FALSE(fs::exists(root_ / "Sounds-afr" / "m2.wav"));
  EXPECT_TRUE(fs::is_directory(root_ / "Sounds-afr" / "Words"));
}

TEST(PackageNameTest, SeparatorsAndLetterCase) {
  EXPECT_EQ(NativeName("a\\b/c"), std::string("a") + kPathSeparator + "b" + kPathSeparator + "c");
  EXPECT_EQ(WithTrailingSeparator("dir"), std::string("dir") + kPathSeparator);
  // A forward slash already counts as a separator on every system, so no second one is added.
  EXPECT_EQ(WithTrailingSeparator("dir/"), "dir/");
  EXPECT_EQ(WithTrailingSeparator(std::string("dir") + kPathSeparator),
            std::string("dir") + kPathSeparator);
  // Only A to Z change. The two bytes above 127 stay as they are, as changing single bytes could
  // break a UTF-8 letter.
  EXPECT_EQ(AsciiLower("Sounds-AFR\\M2.wav \xC3\x89"), "sounds-afr\\m2.wav \xC3\x89");
}

// Storage that stops answering in one folder, as a hung network share does, until the test
// lets it go (at the latest when it ends).
class StalledFolder {
 public:
  // What the look-up needs lives in a shared state, because a look-up that was given up may still
  // be running when this object is gone. The promise that frees it stays here.
  explicit StalledFolder(std::string folder) : state_(std::make_shared<State>()) {
    state_->folder = std::move(folder);
    state_->released = release_.get_future().share();
  }
  // Without this a look-up left behind would stay blocked after a test that never calls Release().
  ~StalledFolder() { Release(); }
  StalledFolder(const StalledFolder&) = delete;
  StalledFolder& operator=(const StalledFolder&) = delete;

  // The look-up's visit; a look-up given up still holds the state until it has finished.
  package_path_detail::FolderVisit Visit() const {
    return [state = state_](const std::string& folder) {
      // Visits to other folders, such as the parents on the way down, pass without waiting.
      if (AsTheFileSystemCompares(folder) != AsTheFileSystemCompares(state->folder)) return;
      // Only the first visit stalls and reports; a second set_value() on the same promise would
      // throw.
      std::call_once(state->stalled, [&state] {
        state->started.set_value();
        state->released.wait();
      });
    };
  }
  std::future<void> started() { return state_->started.get_future(); }
  void Release() {
    // Makes a second call do nothing, as the destructor calls this again after a test that has
    // already released.
    if (std::exchange(released_, true)) return;
    release_.set_value();
  }

 private:
  struct State {
    std::string folder;
    std::once_flag stalled;
    std::promise<void> started;
    std::shared_future<void> released;
  };
  std::shared_ptr<State> state_;
  std::promise<void> release_;
  bool released_ = false;
};

class StalledLookupTest : public PackagePathTest {
 protected:
  std::string stalled_path() const { return base() + "Sounds-afr/m2.wav"; }

  // Built after the base class has made the root, which base() needs, and destroyed before the
  // base class removes it, so the look-up is let go first.
  StalledFolder stalled_{base() + "Sounds-afr/"};
};

// Only the destructor releases the folder here, so the look-up for a file that does exist must end
// by its limit of 1 ms.
TEST_F(StalledLookupTest, LookupThatMakesNoProgressFindsNothing) {
  EXPECT_FALSE(package_path_detail::FindEntry(stalled_path(), EntryKind::kFile,
                                              std::chrono::milliseconds(1), stalled_.Visit()));
}

TEST_F(StalledLookupTest, ListingThatMakesNoProgressIsGivenUp) {
  EXPECT_FALSE(package_path_detail::ListFolder(base() + "sounds-afr", std::chrono::milliseconds(1),
                                               stalled_.Visit()));
}

TEST_F(StalledLookupTest, LookupUnderWayGivesUpWhenTheProgramIsAskedToEnd) {
  std::future<void> started = stalled_.started();
  // As a signal watcher would: from another thread, once the look-up is stuck.
  std::thread ending([&started] {
    // Waiting for the stall makes sure the request meets a look-up under way. With a limit of an
    // hour, nothing else could end the call in time.
    started.wait();
    GiveUpWatchedCalls();
  });
  const std::optional<std::string> found = package_path_detail::FindEntry(
      stalled_path(), EntryKind::kFile, std::chrono::hours(1), stalled_.Visit());
  ending.join();
  EXPECT_FALSE(found);
}

// The stall is over long before the hour is, so the listing must be complete, with both entries,
// as if nothing had happened.
TEST_F(StalledLookupTest, ListingThatAnswersInTimeKeepsItsResult) {
  std::future<void> started = stalled_.started();
  std::thread answer([&] {
    started.wait();
    stalled_.Release();
  });
  const std::optional<FolderListing> listing = package_path_detail::ListFolder(
      base() + "sounds-afr", std::chrono::hours(1), stalled_.Visit());
  answer.join();
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing->entries.size(), 2u);
}

}  // namespace
}  // namespace vonkel::platform
