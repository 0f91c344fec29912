// Reading the configuration file: missing, unreadable, oversized, or a folder by its name.

#include "app/settings_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace vonkel::app {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own. The configuration file is not created, so a test
// that writes nothing sees the case without a file.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process number and test name together keep tests that run at the same time apart.
    folder_ = fs::temp_directory_path() /
              ("vonkel-settings-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process number can come round again, and files left by an earlier run would then be read
    // as this test's own.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string Path() const { return (folder_ / "vonkel.conf").string(); }

  fs::path folder_;
};

TEST_F(SettingsFileTest, NoFileMeansTheDefaultsWithoutAWord) {
  const ParsedSettings parsed = LoadSettingsFile(Path());
  EXPECT_TRUE(parsed.problems.empty());
  EXPECT_TRUE(parsed.settings.music);
  EXPECT_EQ(parsed.settings.language, LanguageSetting::kAsk);
}

TEST_F(SettingsFileTest, FileIsReadAndItsMessagesNameIt) {
  // The unnamed stream is closed at the end of the statement, so the text is on disk before the
  // file is loaded.
  std::ofstream(Path()) << "music = off\nlanguage = klingon\n";
  const ParsedSettings parsed = LoadSettingsFile(Path());
  EXPECT_FALSE(parsed.settings.music);
  ASSERT_EQ(parsed.problems.size(), 1u);
  // Searching backwards from position 0 can match only at the very start, which makes this a test
  // of the prefix.
  EXPECT_EQ(parsed.problems[0].rfind(Path() + ", line 2: ", 0), 0u) << parsed.problems[0];
}

TEST_F(SettingsFileTest, WhatCannotBeReadGivesOneMessageAndTheDefaults) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"a folder", [](const std::string& path) { fs::create_directory(path); },
       "not an ordinary file"},
      {"too large",
       [](const std::string& path) {
         std::ofstream out(path);
         // A valid setting comes first, so using the beginning of the file would turn the music
         // off. The file is 12 bytes over the limit.
         out << "music = off\n";
         out << std::string(kSettingsFileLimit, '#');
       },
       "larger than 64 KiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the case before left, be it a folder or a file, since both use the same path.
    fs::remove_all(Path());
    c.make(Path());
    const ParsedSettings parsed = LoadSettingsFile(Path());
    EXPECT_TRUE(parsed.settings.music) << "nothing of it is used";
    ASSERT_EQ(parsed.problems.size(), 1u);
    EXPECT_EQ(parsed.problems[0], Path() + ": cannot be read (" + c.reason +
                                      "); the defaults are used for every setting");
  }
}

// The installed file shows every setting at its default: as shipped nothing is set, and with
// every setting's "#" taken away the settings are still the defaults, without a message.
TEST_F(SettingsFileTest, ShippedFileShowsEverySettingAtItsDefault) {
  const std::string shipped = std::string(VONKEL_SOURCE_DIR) + "/packaging/vonkel.conf";
  const ParsedSettings as_shipped = LoadSettingsFile(shipped);
  EXPECT_TRUE(as_shipped.problems.empty());
  std::ifstream in(shipped);
  std::ofstream out(Path());
  int uncommented = 0;
  for (std::string line; std::getline(in, line);) {
    // A setting has its lower-case name directly after the "#", so "#music = on" is uncommented
    // while prose such as "# The music" stays a comment.
    if (line.size() > 1 && line[0] == '#' && line[1] >= 'a' && line[1] <= 'z' &&
        line.find(" =") != std::string::npos) {
      line.erase(0, 1);
      ++uncommented;
    }
    out << line << "\n";
  }
  // The stream is still in scope when the file is loaded, so it must be closed here for its
  // buffered text to be there.
  out.close();
  // The number matches the eight comparisons below; a new setting needs a higher count and a
  // comparison of its own.
  EXPECT_EQ(uncommented, 8) << "one line for each setting";
  const ParsedSettings all_set = LoadSettingsFile(Path());
  // The first problem is looked up only when the check fails, and then the list is not empty.
  EXPECT_TRUE(all_set.problems.empty()) << all_set.problems.front();
  const Settings defaults;
  const Settings& s = all_set.settings;
  EXPECT_EQ(s.music, defaults.music);
  EXPECT_EQ(s.music_volume, defaults.music_volume);
  EXPECT_EQ(s.language, defaults.language);
  EXPECT_EQ(s.screen, defaults.screen);
  EXPECT_EQ(s.register_folder, defaults.register_folder);
  EXPECT_EQ(s.teacher_exit_key, defaults.teacher_exit_key);
  EXPECT_EQ(s.report_button, defaults.report_button);
  EXPECT_EQ(s.music_cache_limit, defaults.music_cache_limit);
}

}  // namespace
}  // namespace vonkel::app
