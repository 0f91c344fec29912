// The record of what a run changed on the desktop: its text, the private folder it lives in
// (nothing planted there is followed or opened), and the real program killed together with its
// guardian, after which the next start gives the desktop back.

#include "platform/x11/x11_desktop_record.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "live/support/x_session.h"

namespace vonkel::platform {
namespace {

namespace fs = std::filesystem;
using live::ProcessEnded;
using live::XSession;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of the test's own, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    path_ = fs::temp_directory_path() /
            ("vonkel-record-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(path_);
  }
  ~ScratchFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

DesktopChanges EveryChange() {
  DesktopChanges changes;
  changes.owner = {4242, 987654321ULL, "0d5e6a1c-3f2b-4c1e-9a7d-5b8e2f1c0a93"};
  changes.panels_hidden = true;
  changes.buttons_swapped = true;
  DisplayModeRecord mode{24, 1024, 768, 60, 0, 0x1c5};
  changes.before_switch = DesktopAtStart{mode, DisplayValues{60, 1024, 768, 24}};
  return changes;
}

TEST(DesktopRecordTest, WhatIsWrittenReadsBackTheSame) {
  DesktopChanges only_owner;
  only_owner.owner = {17, 5, ""};
  DesktopChanges buttons_normal = only_owner;
  buttons_normal.buttons_swapped = false;
  DesktopChanges switch_without_mode = only_owner;
  switch_without_mode.before_switch = DesktopAtStart{std::nullopt, DisplayValues{0, 800, 600, 16}};
  for (const DesktopChanges& changes :
       {EveryChange(), only_owner, buttons_normal, switch_without_mode}) {
    const std::string text = FormatDesktopChanges(changes);
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseDesktopChanges(text), changes);
  }
}

TEST(DesktopRecordTest, AnythingElseIsNoRecord) {
  const std::string good = FormatDesktopChanges(EveryChange());
  const std::string cases[] = {
      "",
      "vonkel desktop record 2\nowner 1 2 boot\n",
      "vonkel desktop record 1\n",                  // no owner
      "vonkel desktop record 1\nowner 0 2 boot\n",  // no such process
      "vonkel desktop record 1\nowner x 2 boot\n",  //
      "vonkel desktop record 1\nowner 1 2 boot\npanels shown\n",
      "vonkel desktop record 1\nowner 1 2 boot\nbuttons left\n",
      "vonkel desktop record 1\nowner 1 2 boot\nmode 24 800 600 60 0 7\n",  // mode, no values
      "vonkel desktop record 1\nowner 1 2 boot\nvalues 60 800 600\n",
      "vonkel desktop record 1\nowner 1 2 boot extra\n",
      "vonkel desktop record 1\nowner 1 2 boot\nshell rm -rf /\n",
      good.substr(0, good.find("values") + 10),  // cut short in the middle of a line
  };
  for (const std::string& text : cases) {
    EXPECT_FALSE(ParseDesktopChanges(text).has_value()) << text;
  }
}

TEST(DesktopRecordTest, RecordNameIsOnePerDisplayAndSafeAsAFileName) {
  struct Case {
    const char* display;
    const char* name;
  } cases[] = {{":0", "vonkel-desktop-_0.state"},
               {":0.1", "vonkel-desktop-_0.state"},
               {"localhost:10.0", "vonkel-desktop-localhost_10.state"},
               {"../../etc/x:1", "vonkel-desktop-.._.._etc_x_1.state"},
               {"/tmp/.X11-unix/X3", "vonkel-desktop-_tmp_.X11-unix_X3.state"}};
  for (const Case& c : cases) EXPECT_EQ(DesktopRecordName(c.display), c.name) << c.display;
}

TEST(DesktopRecordTest, OnlyARecordOfARunThatIsGoneIsActedOnAndForgotten) {
  // Nothing listens on this display: what would be put back goes nowhere.
  const std::string display = ":9999";
  const ProcessIdentity self = *ThisProcessIdentity();
  ProcessIdentity gone = self;
  gone.started -= 1;  // this number, but a process that started earlier: gone
  ProcessIdentity other_boot = gone;
  other_boot.boot = "00000000-0000-0000-0000-000000000000";
  struct Case {
    const char* label;
    std::optional<ProcessIdentity> owner;  // empty: a damaged record
    bool kept;
  } cases[] = {
      {"a run that still runs", self, true},
      {"a run that is gone", gone, false},
      {"a run of an earlier boot", other_boot, false},
      {"a damaged record", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchFolder scratch;
    const PrivateStateFolder folder((scratch.path()).string());
    ASSERT_TRUE(folder.usable());
    const std::string name = DesktopRecordName(display);
    std::string text = "vonkel desktop record 1\nowner garbage\n";
    if (c.owner) {
      DesktopChanges changes = EveryChange();
      changes.owner = *c.owner;
      text = FormatDesktopChanges(changes);
    }
    ASSERT_TRUE(folder.Write(name, text));
    EXPECT_FALSE(RestoreWhatADeadRunLeft(display, folder)) << "no display to put back on";
    EXPECT_EQ(folder.Read(name).has_value(), c.kept);
  }
}

TEST(DesktopRecordTest, ARunForgetsOnlyItsOwnRecord) {
  ScratchFolder scratch;
  const std::string display = ":9999";
  const std::string name = DesktopRecordName(display);
  const PrivateStateFolder folder(scratch.path().string());
  X11DesktopRecord running(display, PrivateStateFolder(scratch.path().string()));
  running.PanelsHidden();
  // A second copy that changed nothing leaves the running copy's record alone.
  X11DesktopRecord second(display, PrivateStateFolder(scratch.path().string()));
  second.Clear();
  std::optional<std::string> text = folder.Read(name);
  ASSERT_TRUE(text.has_value());
  std::optional<DesktopChanges> changes = ParseDesktopChanges(*text);
  ASSERT_TRUE(changes.has_value());
  EXPECT_TRUE(changes->panels_hidden);
  EXPECT_EQ(changes->owner, ThisProcessIdentity());

  running.ButtonsSet(true);
  running.ModeSwitched(*EveryChange().before_switch);
  text = folder.Read(name);
  ASSERT_TRUE(text.has_value());
  changes = ParseDesktopChanges(*text);
  ASSERT_TRUE(changes.has_value());
  EXPECT_EQ(changes->buttons_swapped, true);
  EXPECT_EQ(changes->before_switch, EveryChange().before_switch);
  running.Clear();
  EXPECT_FALSE(folder.Read(name).has_value());
}

TEST(PrivateStateFolderTest, OnlyAFolderOfTheUsersOwnThatNoOneElseCanWriteIsUsed) {
  ScratchFolder scratch;
  fs::create_directories(scratch.path());
  const fs::path mine = scratch.path() / "mine";
  EXPECT_TRUE(PrivateStateFolder(mine.string()).usable()) << "made when missing";
  EXPECT_EQ(fs::status(mine).permissions() & fs::perms::all, fs::perms::owner_all);

  const fs::path shared = scratch.path() / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  const fs::path link = scratch.path() / "link";
  fs::create_directory_symlink(mine, link);
  const fs::path file = scratch.path() / "file";
  std::ofstream(file) << "x";
  for (const fs::path& path : {shared, link, file, fs::path("relative/folder")}) {
    EXPECT_FALSE(PrivateStateFolder(path.string()).usable()) << path;
  }
  if (geteuid() == 0) {
    const fs::path others = scratch.path() / "others";
    fs::create_directory(others);
    fs::permissions(others, fs::perms::owner_all);
    ASSERT_EQ(chown(others.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(PrivateStateFolder(others.string()).usable()) << "another account's folder";
  }
}

TEST(PrivateStateFolderTest, NothingPlantedUnderAFileNameIsFollowedOrOpened) {
  ScratchFolder scratch;
  fs::create_directories(scratch.path());
  const fs::path folder_path = scratch.path() / "state";
  const PrivateStateFolder folder(folder_path.string());
  ASSERT_TRUE(folder.usable());
  const fs::path target = scratch.path() / "target";
  const std::string target_bytes = "vonkel desktop record 1\nowner 1 1 -\n";
  std::ofstream(target) << target_bytes;

  struct Plant {
    const char* what;
    std::function<void(const fs::path&)> make;
  } plants[] = {
      {"a link", [&](const fs::path& at) { fs::create_symlink(target, at); }},
      {"a hard link", [&](const fs::path& at) { fs::create_hard_link(target, at); }},
      {"a pipe", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
      {"a folder", [](const fs::path& at) { fs::create_directory(at); }},
  };
  for (const Plant& plant : plants) {
    SCOPED_TRACE(plant.what);
    const fs::path at = folder_path / "planted";
    fs::remove_all(at);
    plant.make(at);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(folder.Read("planted").has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1))
        << "a pipe does not hold the reader";
    if (fs::is_directory(fs::symlink_status(at))) continue;
    EXPECT_TRUE(folder.Write("planted", "vonkel desktop record 1\nowner 2 2 -\n"));
    EXPECT_EQ(ReadAll(target), target_bytes) << "the planted name's target is untouched";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at))) << "a file of our own replaced it";
    EXPECT_EQ(folder.Read("planted"), "vonkel desktop record 1\nowner 2 2 -\n");
  }
  EXPECT_EQ(fs::hard_link_count(target), 1u);

  std::ofstream(folder_path / "too-big") << std::string(20000, 'x');
  EXPECT_FALSE(folder.Read("too-big").has_value());
  fs::permissions(folder_path / "too-big", fs::perms::owner_read | fs::perms::others_write);
  EXPECT_FALSE(folder.Read("too-big", 1 << 20).has_value()) << "a file others may write";
}

TEST(ProcessIdentityTest, AnEndedProcessIsNoLongerRunningEvenBeforeItIsCollected) {
  const std::optional<ProcessIdentity> self = ThisProcessIdentity();
  ASSERT_TRUE(self.has_value());
  EXPECT_TRUE(StillRunning(*self));
  ProcessIdentity earlier = *self;
  earlier.started -= 1;
  EXPECT_FALSE(StillRunning(earlier)) << "the same number, another process";

  int hold[2];
  ASSERT_EQ(pipe(hold), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(hold[1]);
    char byte;
    [[maybe_unused]] ssize_t got = read(hold[0], &byte, 1);
    _exit(0);
  }
  close(hold[0]);
  const std::optional<ProcessIdentity> identity = ProcessIdentityOf(child);
  ASSERT_TRUE(identity.has_value());
  EXPECT_TRUE(StillRunning(*identity));
  close(hold[1]);
  ASSERT_TRUE(XSession::WaitUntil([&] { return ProcessEnded(child); }));
  EXPECT_FALSE(StillRunning(*identity)) << "ended, not yet collected: a zombie does not run";
  waitpid(child, nullptr, 0);
  EXPECT_FALSE(StillRunning(*identity));
}

}  // namespace
}  // namespace vonkel::platform
