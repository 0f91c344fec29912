// The display switch of start-up and its undoing at shutdown, against a fake display, and the
// settings file that turns the switch off.

#include "app/display_mode_manager.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/doubles/fake_display.h"
#include "support/file_system_text.h"

namespace vonkel::app {
namespace {

using platform::DisplayChange;
using platform::DisplayModeRecord;
using platform::DisplayValues;
using platform::FakeDisplay;

// The id is what the tests compare to tell which mode was applied. The orientation stays 0 except
// in the case that expects no match because of it.
DisplayModeRecord Mode(std::uint64_t id, std::uint32_t width, std::uint32_t height,
                       std::uint32_t bits, std::uint32_t hz, std::int16_t orientation = 0) {
  return {.bits = bits,
          .width = width,
          .height = height,
          .frequency = hz,
          .orientation = orientation,
          .backend_id = id};
}

// Takes size, depth and rate in the order the cases are written, while the record starts with the
// rate; naming the fields keeps the numbers from trading places.
DisplayValues Values(std::int32_t width, std::int32_t height, std::int32_t bits, std::int32_t hz) {
  return {.refresh = hz, .width = width, .height = height, .bits = bits};
}

// A display that offers its own 1024 x 768 at two rates and 800 x 600 at both depths and rates.
std::vector<DisplayModeRecord> UsualModes() {
  // The modes differ in one value at a time so that a wrong match shows in its id. From 32 bits at
  // 60 Hz the right 800 x 600 mode is 3; mode 4 differs from it in rate alone and mode 5 in depth
  // alone.
  return {Mode(1, 1024, 768, 32, 60), Mode(2, 1024, 768, 32, 75), Mode(3, 800, 600, 32, 60),
          Mode(4, 800, 600, 32, 75),  Mode(5, 800, 600, 16, 60),  Mode(6, 800, 600, 16, 75),
          Mode(7, 640, 480, 32, 60)};
}

// The menu's own use: when the switch fails the failure path restores at once.
bool SwitchAtStartUp(DisplayModeManager& manager) {
  // The answer is kept before the restore, so a failed switch still reports false after it has
  // been undone.
  const bool switched = manager.SwitchToDesignScreen();
  if (!switched) manager.RestoreEarlierMode();
  return switched;
}

// Keeps order and repeats, so comparing one list checks which modes were set, how often and in
// what sequence.
std::vector<std::uint64_t> AppliedIds(const FakeDisplay& display) {
  std::vector<std::uint64_t> ids;
  for (const DisplayModeRecord& mode : display.applied) ids.push_back(mode.backend_id);
  return ids;
}

// The warning callback captures the fixture, so a manager must not outlive the test that made it.
class DisplayModeManagerTest : public ::testing::Test {
 protected:
  // The default folder is one that should not exist, so a settings file on the machine running the
  // tests has no influence.
  DisplayModeManager MakeManager(const std::string& settings_folder = "/nonexistent/") {
    DisplayModeManager manager(display_,
                               [this](const std::string& text) { warnings_.push_back(text); });
    manager.set_settings_folder(settings_folder);
    return manager;
  }

  FakeDisplay display_;
  std::vector<std::string> warnings_;
};

TEST_F(DisplayModeManagerTest, SwitchAtStartUpAndRestoreAtShutdown) {
  // The defaults describe a switch that reports success, applies nothing and warns of nothing, so
  // a case names only what differs. Designated initialisers must follow the order of these
  // members.
  struct Case {
    const char* name;
    DisplayValues start;
    std::vector<DisplayModeRecord> modes = UsualModes();
    bool current_mode_readable = true;
    DisplayChange apply_result = DisplayChange::kSwitched;
    // Set by another program while the menu runs.
    std::optional<DisplayValues> changed_meanwhile = std::nullopt;

    // The fields above set up the fake display; from here on they are expectations.
    bool switched = true;
    std::vector<std::uint64_t> applied_at_start = {};
    int warnings = 0;
    // Includes what was applied at the start: {3} there and {3, 1} here means that the restore
    // added mode 1.
    std::vector<std::uint64_t> applied_in_all = {};
    DisplayValues at_end = {};
  };
  const DisplayValues k1024at60 = Values(1024, 768, 32, 60);
  // In the first case mode 3 is the only 800 x 600 mode with the 32 bits and 60 Hz in use, and
  // mode 1 is the one that agrees with the start values, so the ids are 3 and then 1. At 85 Hz no
  // listed mode has the rate, so neither depth finds a match and nothing is applied.
  const Case cases[] = {
      {.name = "1024x768 at 60 Hz: switched, and restored with its frequency",
       .start = k1024at60,
       .applied_at_start = {3},
       .applied_in_all = {3, 1},
       .at_end = k1024at60},
      {.name = "85 Hz, 800x600 only at 60 and 75: both attempts fail, nothing changes",
       .start = Values(1024, 768, 32, 85),
       .switched = false,
       .at_end = Values(1024, 768, 32, 85)},
      {.name = "only a 16-bit 800x600: the 32-bit attempt fails, the 16-bit one switches",
       .start = Values(1024, 768, 16, 60),
       .modes = {Mode(1, 1024, 768, 16, 60), Mode(5, 800, 600, 16, 60)},
       .applied_at_start = {5},
       .applied_in_all = {5, 1},
       .at_end = Values(1024, 768, 16, 60)},
      {.name = "already 800x600: nothing switched, no message, nothing restored",
       .start = Values(800, 600, 32, 75),
       .at_end = Values(800, 600, 32, 75)},
      {.name = "already 800x600 at 8 bits: one warning, no 16-bit attempt",
       .start = Values(800, 600, 8, 60),
       .warnings = 1,
       .at_end = Values(800, 600, 8, 60)},
      {.name = "two modes match: the later one is applied",
       .start = k1024at60,
       .modes = {Mode(1, 1024, 768, 32, 60), Mode(3, 800, 600, 32, 60), Mode(8, 800, 600, 32, 60)},
       .applied_at_start = {8},
       .applied_in_all = {8, 1},
       .at_end = k1024at60},
      {.name = "changed by another program while nothing was listed: nothing restored",
       .start = Values(800, 600, 32, 60),
       .changed_meanwhile = Values(1024, 768, 32, 75),
       .at_end = Values(1024, 768, 32, 75)},
      {.name = "current mode unreadable: switched, but nothing to restore",
       .start = k1024at60,
       .current_mode_readable = false,
       .applied_at_start = {3},
       .applied_in_all = {3},
       .at_end = Values(800, 600, 32, 60)},
      {.name = "current mode not among the listed ones: its own record comes back",
       .start = k1024at60,
       .modes = {Mode(3, 800, 600, 32, 60)},
       .applied_at_start = {3},
       .applied_in_all = {3, FakeDisplay::kUnlistedModeId},
       .at_end = k1024at60},
      {.name = "the switch itself fails: still true, and nothing restored",
       .start = k1024at60,
       .apply_result = DisplayChange::kFailed,
       .applied_at_start = {3},
       .applied_in_all = {3},
       .at_end = k1024at60},
      {.name = "800x600 only on a display away from the left edge: no match",
       .start = k1024at60,
       .modes = {Mode(1, 1024, 768, 32, 60, 1280), Mode(3, 800, 600, 32, 60, 1280),
                 Mode(5, 800, 600, 16, 60, 1280)},
       .switched = false,
       .at_end = k1024at60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The loop shares one fixture, so the fake and the warnings are reset for each case; otherwise
    // ids applied in an earlier case would count in this one.
    display_ = FakeDisplay();
    display_.current = c.start;
    display_.modes = c.modes;
    display_.current_mode_readable = c.current_mode_readable;
    display_.apply_result = c.apply_result;
    warnings_.clear();
    DisplayModeManager manager = MakeManager();

    // True does not mean that the display changed: it also comes back when the size was already in
    // use, and when a matching mode was found but applying it failed.
    EXPECT_EQ(SwitchAtStartUp(manager), c.switched);
    // Checked before the restore below, which may add to the same list.
    EXPECT_EQ(AppliedIds(display_), c.applied_at_start);
    EXPECT_EQ(static_cast<int>(warnings_.size()), c.warnings);
    // The count above catches a missing or surplus warning; this loop checks only the wording.
    for (const std::string& warning : warnings_) {
      EXPECT_EQ(warning, DisplayModeManager::kColourDepthWarning);
    }

    // Written straight into the fake, as another program would do it, so the manager is not told
    // and the list of applied modes does not grow.
    if (c.changed_meanwhile) display_.current = *c.changed_meanwhile;
    // After a failed switch this is already the second restore, and it must not apply anything.
    manager.RestoreEarlierMode();
    EXPECT_EQ(AppliedIds(display_), c.applied_in_all);
    EXPECT_EQ(display_.current, c.at_end);
    // Holds for every case, whether the restore applied a mode or had nothing to apply.
    EXPECT_FALSE(manager.mode_to_restore().has_value());
  }
}

TEST_F(DisplayModeManagerTest, NotesTheValuesAndTheModeInUseBeforeSwitching) {
  display_.current = Values(1024, 768, 32, 60);
  display_.modes = UsualModes();
  DisplayModeManager manager = MakeManager();
  // Making a manager notes nothing; both values appear only with an attempt to switch.
  EXPECT_FALSE(manager.values_at_switch().has_value());
  EXPECT_FALSE(manager.mode_to_restore().has_value());
  ASSERT_TRUE(manager.SwitchTo(800, 600, 32));
  // The values are what the display reported, while the mode is the listed record that agrees with
  // them, id included: 1024 x 768 at 32 bits and 60 Hz is mode 1.
  EXPECT_EQ(manager.values_at_switch(), Values(1024, 768, 32, 60));
  EXPECT_EQ(manager.mode_to_restore(), Mode(1, 1024, 768, 32, 60));
}

TEST_F(DisplayModeManagerTest, SecondAttemptNotesTheModeInUseAnew) {
  display_.current = Values(1024, 768, 16, 60);
  // 800 x 600 is offered in 16 bits only, so the attempt at 32 bits fails, yet it has noted mode 1
  // by then.
  display_.modes = {Mode(1, 1024, 768, 16, 60), Mode(5, 800, 600, 16, 60)};
  DisplayModeManager manager = MakeManager();
  ASSERT_FALSE(manager.SwitchTo(800, 600, 32));
  EXPECT_EQ(manager.mode_to_restore(), Mode(1, 1024, 768, 16, 60));
  // Unreadable by the second attempt: what the first noted is not kept.
  display_.current_mode_readable = false;
  ASSERT_TRUE(manager.SwitchTo(800, 600, 16));
  EXPECT_FALSE(manager.mode_to_restore().has_value());
  manager.RestoreEarlierMode();
  // Mode 5 stands alone: had mode 1 still been noted, the restore would have added it.
  EXPECT_EQ(AppliedIds(display_), (std::vector<std::uint64_t>{5}));
}

TEST_F(DisplayModeManagerTest, AttemptAtTheSizeInUseKeepsTheModeNotedBefore) {
  display_.current = Values(1024, 768, 32, 60);
  display_.modes = {Mode(1, 1024, 768, 32, 60), Mode(5, 800, 600, 16, 60)};
  DisplayModeManager manager = MakeManager();
  ASSERT_FALSE(manager.SwitchTo(800, 600, 32));
  // The size asked for is already in use, so this succeeds without applying a mode or noting one
  // anew. The display has 32 bits where 16 are asked for, which brings no warning, unlike 8 bits
  // where 32 are asked for.
  ASSERT_TRUE(manager.SwitchTo(1024, 768, 16));
  EXPECT_EQ(manager.mode_to_restore(), Mode(1, 1024, 768, 32, 60));
  EXPECT_TRUE(display_.applied.empty());
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(DisplayModeManagerTest, SecondRestoreDoesNothing) {
  display_.current = Values(1024, 768, 32, 60);
  display_.modes = UsualModes();
  DisplayModeManager manager = MakeManager();
  ASSERT_TRUE(manager.SwitchTo(800, 600, 32));
  manager.RestoreEarlierMode();
  ASSERT_EQ(AppliedIds(display_), (std::vector<std::uint64_t>{3, 1}));

  // Whatever the display shows now, the noted mode is gone.
  display_.current = Values(640, 480, 32, 60);
  manager.RestoreEarlierMode();
  // 640 x 480 differs from mode 1, so a note kept by mistake would show here as a third id.
  EXPECT_EQ(AppliedIds(display_), (std::vector<std::uint64_t>{3, 1}));
}

TEST_F(DisplayModeManagerTest, RestoreWithoutAnyAttemptDoesNothing) {
  // Switching turned off by the settings file: start-up never tries.
  display_.current = Values(1024, 768, 32, 60);
  display_.modes = UsualModes();
  DisplayModeManager manager = MakeManager();
  // Needs no attempt before it: with no mode noted, the call leaves the display alone.
  manager.RestoreEarlierMode();
  EXPECT_TRUE(display_.applied.empty());
}

// A fresh folder holding at most the settings file; removed at the end.
class SettingsFolder {
 public:
  SettingsFolder() {
    // Two random numbers in the name keep test processes that run at the same time out of each
    // other's folders.
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() /
            ("vonkel-display-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  // Gives the owner back the rights that a test may have taken from the file, then removes
  // everything. Both calls report into an error code, because there may be no such file, or a link
  // that leads nowhere, and a destructor must not throw.
  ~SettingsFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_ / DisplayModeManager::kSettingsFileName,
                                 std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  // Two copies would both remove the same folder.
  SettingsFolder(const SettingsFolder&) = delete;
  SettingsFolder& operator=(const SettingsFolder&) = delete;

  // Ends with the separator, so that a file name can be appended directly.
  std::string folder() const { return path_.string() + platform::kPathSeparator; }
  std::string Write(const std::string& name, const std::string& contents) const {
    // The stream is a temporary and closes at the end of the statement, so the contents are
    // written out before the path is returned. Binary mode keeps line ends as the case gives them,
    // where text mode on Windows would write LF as CR LF.
    std::ofstream(path_ / name, std::ios::binary) << contents;
    return (path_ / name).string();
  }

 private:
  std::filesystem::path path_;
};

TEST_F(DisplayModeManagerTest, SettingsFileDecidesWhetherToSwitch) {
  struct Case {
    const char* name;
    const char* file_name;  // nullptr: no file
    std::string contents;
    bool wanted;
  };
  // No file means yes, but a file that exists must have SET=YES in capitals on its first line, so
  // an empty one means no. A lone CR ends that line too. The two long cases mark the limit of 4096
  // characters: 4089 spaces and the 7 of SET=YES fill it exactly, and with 4090 spaces the last
  // letter falls outside.
  const Case cases[] = {
      {"no file", nullptr, "", true},
      {"SET=YES among other text", "displaysettings.txt", "mode SET=YES please\nother\n", true},
      {"SET=YES without a line end", "displaysettings.txt", "SET=YES", true},
      {"SET=YES before a CR LF", "displaysettings.txt", "SET=YES\r\n", true},
      {"the name in other letter case", "DisplaySettings.TXT", "SET=YES\n", true},
      {"the name in other letter case, switch off", "DISPLAYSETTINGS.TXT", "SET=NO\n", false},
      {"lower case letters", "displaysettings.txt", "set=yes\n", false},
      {"mixed case letters", "displaysettings.txt", "Set=Yes\n", false},
      {"empty first line", "displaysettings.txt", "\nSET=YES\n", false},
      {"only on the second line", "displaysettings.txt", "SET=NO\nSET=YES\n", false},
      {"only after a CR LF line end", "displaysettings.txt", "SET=NO\r\nSET=YES\r\n", false},
      {"only after a lone CR line end", "displaysettings.txt", "SET=NO\rSET=YES", false},
      {"empty file", "displaysettings.txt", "", false},
      {"SET=YES ending a first line of the longest length read", "displaysettings.txt",
       std::string(4089, ' ') + "SET=YES\n", true},
      {"SET=YES ending a longer first line", "displaysettings.txt",
       std::string(4090, ' ') + "SET=YES\n", false},
      {"SET=YES before a long second line", "displaysettings.txt",
       "SET=YES\n" + std::string(100000, 'x'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew in each round, so that files whose names differ only in letter case never lie side
    // by side and the case without a file finds none.
    SettingsFolder settings;
    if (c.file_name != nullptr) settings.Write(c.file_name, c.contents);
    DisplayModeManager manager = MakeManager(settings.folder());
    EXPECT_EQ(manager.SwitchWanted(), c.wanted);
  }
}

// Something other than a file by that name is a damaged setting: no switch, no error, and
// above all no wait for a pipe's writer.
TEST_F(DisplayModeManagerTest, OtherThingInPlaceOfTheSettingsFileTurnsTheSwitchOff) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    void (*make)(const std::string& path);
  };
  // An ASSERT inside a lambda leaves only the lambda: the failure is recorded and the loop carries
  // on.
  const Case cases[] = {
      {"folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
#ifndef _WIN32
      {"pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsFolder settings;
    c.make(settings.folder() + "DisplaySettings.txt");
    DisplayModeManager manager = MakeManager(settings.folder());
    EXPECT_FALSE(manager.SwitchWanted());
  }
}

// Links and permissions as POSIX systems have them.
#ifndef _WIN32
// The error names the file, so that the error box tells the user what to fix.
void ExpectErrorNaming(DisplayModeManager& manager, const std::string& path) {
  // The failure is recorded only if the call returns normally. An exception of another type is not
  // caught here and so does not pass for the expected one.
  try {
    manager.SwitchWanted();
    ADD_FAILURE() << "no error for " << path;
  } catch (const std::runtime_error& error) {
    // Message and path go through the same conversion first, so a difference in spelling that the
    // file system ignores does not count.
    EXPECT_NE(
        testing::AsTheFileSystemCompares(error.what()).find(testing::AsTheFileSystemCompares(path)),
        std::string::npos)
        << error.what();
  }
}

// Unlike a folder or a pipe by that name, which quietly turns the switch off, a settings file that
// cannot be opened must throw.
TEST_F(DisplayModeManagerTest, SettingsFileThatCannotBeOpenedIsAnError) {
  SettingsFolder settings;
  const std::string path = settings.folder() + "displaysettings.txt";
  // A link to itself: present, yet no open succeeds, even for root.
  std::filesystem::create_symlink("displaysettings.txt", path);
  DisplayModeManager manager = MakeManager(settings.folder());
  ExpectErrorNaming(manager, path);
}

// No permission keeps a file's owner from reading it on Windows, hence POSIX only.
TEST_F(DisplayModeManagerTest, UnreadableSettingsFileIsAnError) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files whatever their permissions";
  SettingsFolder settings;
  const std::string path = settings.Write("displaysettings.txt", "SET=YES\n");
  // The contents would turn the switch on, so only the failed read can lead to the error expected
  // here.
  std::filesystem::permissions(path, std::filesystem::perms::none);
  DisplayModeManager manager = MakeManager(settings.folder());
  ExpectErrorNaming(manager, path);
}
#endif

}  // namespace
}  // namespace vonkel::app
