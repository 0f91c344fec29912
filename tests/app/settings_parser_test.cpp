// The configuration file's lines: every setting's values, and the one message a wrong line
// gives, naming the file, the line and the default used.

#include "app/settings_parser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vonkel::app {
namespace {

// The tests pass the text in directly; this name is there to be found again in the messages.
constexpr const char* kFile = "/etc/vonkel/vonkel.conf";
// A full path as the system writes one.
#ifdef _WIN32
constexpr const char* kRegisterFolder = "D:\\School register\\";
// The line must stay "register_folder = " followed by exactly the folder above, as one test parses
// the line and compares the result with the folder.
constexpr const char* kRegisterLine = "register_folder = D:\\School register\\";
#else
// The space inside the path shows that blanks within a value are kept, although those around it
// are cut.
constexpr const char* kRegisterFolder = "/srv/school register/";
constexpr const char* kRegisterLine = "register_folder = /srv/school register/";
#endif

// Covers a "#" at the start, one after blanks, an empty line and a line with just a tab; none of
// them may set a value or give a message.
TEST(SettingsParserTest, EmptyOrCommentedFileGivesTheDefaults) {
  const ParsedSettings parsed =
      ParseSettings("# music = on\n\n   # language = ask\n#screen = switch\n\t\n", kFile);
  EXPECT_TRUE(parsed.problems.empty());
  const Settings defaults;
  EXPECT_TRUE(parsed.settings.music);
  EXPECT_EQ(parsed.settings.music_volume, 100);
  EXPECT_EQ(parsed.settings.language, LanguageSetting::kAsk);
  EXPECT_FALSE(parsed.settings.screen.has_value()) << "displaysettings.txt decides";
  EXPECT_TRUE(parsed.settings.register_folder.empty());
  // Asserted rather than expected, because the next line reads the value and may not do so when
  // there is none.
  ASSERT_TRUE(parsed.settings.teacher_exit_key.has_value());
  EXPECT_EQ(*parsed.settings.teacher_exit_key, kDefaultTeacherExitKey);
  EXPECT_TRUE(parsed.settings.report_button);
  EXPECT_EQ(parsed.settings.music_cache_limit, 1024ull * 1024 * 1024);
}

TEST(SettingsParserTest, EverySettingTakesItsValues) {
  // Each line is parsed on its own and judged by its own condition, so no row can lean on a
  // setting made by another.
  struct Case {
    const char* line;
    std::function<bool(const Settings&)> holds;
  };
  constexpr unsigned kCtrlAlt = platform::kModCtrl | platform::kModAlt;
  // Names and values are taken in any letter case, and a percent sign may follow with or without a
  // blank. Nothing after "=" is valid for the screen and the register folder and leaves them
  // unset. MB counts in thousands and MiB in 1024s: 500 MB is 500,000,000 bytes, 256 MiB is 256 <<
  // 20 = 268,435,456. Where a row gives the default, such as "music = ON", the lack of a message
  // is the real check.
  const std::vector<Case> cases = {
      {"music = off", [](const Settings& s) { return !s.music; }},
      {"music_volume = 45 %", [](const Settings& s) { return s.music_volume == 45; }},
      {"music = ON", [](const Settings& s) { return s.music; }},
      {"music_volume = 0", [](const Settings& s) { return s.music_volume == 0; }},
      {"music_volume = 45%", [](const Settings& s) { return s.music_volume == 45; }},
      {"music_volume=100", [](const Settings& s) { return s.music_volume == 100; }},
      {"language = afrikaans",
       [](const Settings& s) { return s.language == LanguageSetting::kAfrikaans; }},
      {"language = English",
       [](const Settings& s) { return s.language == LanguageSetting::kEnglish; }},
      {"language = ask", [](const Settings& s) { return s.language == LanguageSetting::kAsk; }},
      {"screen = switch", [](const Settings& s) { return s.screen == ScreenSetting::kSwitch; }},
      {"screen = centre", [](const Settings& s) { return s.screen == ScreenSetting::kCentre; }},
      {"screen = center", [](const Settings& s) { return s.screen == ScreenSetting::kCentre; }},
      {"screen = scale", [](const Settings& s) { return s.screen == ScreenSetting::kScale; }},
      {"screen =", [](const Settings& s) { return !s.screen; }},
      {"register_folder =", [](const Settings& s) { return s.register_folder.empty(); }},
      {kRegisterLine, [](const Settings& s) { return s.register_folder == kRegisterFolder; }},
      {"teacher_exit_key = Ctrl+Alt+Q",
       [](const Settings& s) {
         return s.teacher_exit_key == KeyCombination{kCtrlAlt, platform::Key::kQ};
       }},
      {"teacher_exit_key = shift + ctrl + 9",
       [](const Settings& s) {
         // The modifiers may come in any order and with blanks around the plus signs, since they
         // end up as bits in one mask.
         return s.teacher_exit_key ==
                KeyCombination{platform::kModCtrl | platform::kModShift, platform::Key::kDigit9};
       }},
      {"teacher_exit_key = Control+Alt+Shift+t",
       [](const Settings& s) {
         // "Control" is taken as another spelling of "Ctrl", and a small letter names the same key
         // as a capital.
         return s.teacher_exit_key ==
                KeyCombination{kCtrlAlt | platform::kModShift, platform::Key::kT};
       }},
      {"teacher_exit_key = none", [](const Settings& s) { return !s.teacher_exit_key; }},
      {"report_button = hidden", [](const Settings& s) { return !s.report_button; }},
      {"report_button = shown", [](const Settings& s) { return s.report_button; }},
      {"music_cache_limit = 0", [](const Settings& s) { return s.music_cache_limit == 0; }},
      {"music_cache_limit = 500 MB",
       [](const Settings& s) { return s.music_cache_limit == 500'000'000; }},
      {"music_cache_limit = 256MiB",
       [](const Settings& s) { return s.music_cache_limit == 256ull << 20; }},
      {"music_cache_limit = 2 GiB",
       [](const Settings& s) { return s.music_cache_limit == 2ull << 30; }},
      {"  Music_Volume   =   7  \r", [](const Settings& s) { return s.music_volume == 7; }},
  };
  for (const Case& c : cases) {
    const ParsedSettings parsed = ParseSettings(c.line, kFile);
    // The first problem is read only if the check fails, so a row without problems never touches
    // an empty list.
    EXPECT_TRUE(parsed.problems.empty()) << c.line << ": " << parsed.problems.front();
    EXPECT_TRUE(c.holds(parsed.settings)) << c.line;
  }
}

TEST(SettingsParserTest, WrongLineNamesTheFileTheLineAndTheDefault) {
  struct Case {
    const char* line;
    const char* message;  // after "<file>, line 3: "
  };
  // The message quotes the value as written and then names the default. A bare "500" is refused
  // because a size needs its unit, with 0 as the exception. The twenty-digit size is larger than
  // 64 bits can hold and must be refused, not wrapped round to a small number. Very long values
  // are cut and end in "...". An unknown name or a line without "=" has no default to fall back
  // on, so the message says that the line is ignored.
  const Case cases[] = {
      {"music = maybe", "music = \"maybe\" is not on or off; the default (on) is used"},
      {"music_volume = 101",
       "music_volume = \"101\" is not a whole number from 0 to 100; the default (100) is used"},
      {"music_volume = loud",
       "music_volume = \"loud\" is not a whole number from 0 to 100; the default (100) is used"},
      {"music_volume = -5",
       "music_volume = \"-5\" is not a whole number from 0 to 100; the default (100) is used"},
      {"language = zulu",
       "language = \"zulu\" is not ask, afrikaans or english; the default (ask) is used"},
      {"screen = stretch",
       "screen = \"stretch\" is not switch, centre or scale; the default (as "
       "displaysettings.txt says) is used"},
      {"register_folder = register",
       "register_folder = \"register\" is not a full path to a folder; the default (the shared "
       "documents folder) is used"},
      {"teacher_exit_key = T",
       "teacher_exit_key = \"T\" is not none, or two or three of Ctrl, Alt and Shift with a "
       "letter or digit, such as Ctrl+Alt+T (not Ctrl+Alt+Z); the default (Ctrl+Alt+T) is used"},
      {"teacher_exit_key = Alt+F4",
       "teacher_exit_key = \"Alt+F4\" is not none, or two or three of Ctrl, Alt and Shift with a "
       "letter or digit, such as Ctrl+Alt+T (not Ctrl+Alt+Z); the default (Ctrl+Alt+T) is used"},
      {"teacher_exit_key = Ctrl+Alt+Z",
       "teacher_exit_key = \"Ctrl+Alt+Z\" is not none, or two or three of Ctrl, Alt and Shift "
       "with a letter or digit, such as Ctrl+Alt+T (not Ctrl+Alt+Z); the default (Ctrl+Alt+T) is "
       "used"},
      {"report_button = off",
       "report_button = \"off\" is not shown or hidden; the default (shown) is used"},
      {"music_cache_limit = 500",
       "music_cache_limit = \"500\" is not a size such as 500 MB or 1 GiB (at most 1024 GiB), or "
       "0 for none; the default (1 GiB) is used"},
      {"music_cache_limit = 2 TiB",
       "music_cache_limit = \"2 TiB\" is not a size such as 500 MB or 1 GiB (at most 1024 GiB), "
       "or 0 for none; the default (1 GiB) is used"},
      {"music_cache_limit = 99999999999999999999 GB",
       "music_cache_limit = \"99999999999999999999 GB\" is not a size such as 500 MB or 1 GiB (at "
       "most 1024 GiB), or 0 for none; the default (1 GiB) is used"},
      {"musik = off", "unknown setting \"musik\"; the line is ignored"},
      {"language = "
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       "language = \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...\" is not ask, "
       "afrikaans or english; the default (ask) is used"},
      {"music off", "\"music off\" is not of the form name = value; the line is ignored"},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("# vonkel.conf\n\n") + c.line + "\n";
    const ParsedSettings parsed = ParseSettings(text, kFile);
    ASSERT_EQ(parsed.problems.size(), 1u) << c.line;
    // The whole text is compared, so a change to the wording in the parser has to be made here
    // too.
    EXPECT_EQ(parsed.problems[0], std::string(kFile) + ", line 3: " + c.message);
  }
}

TEST(SettingsParserTest, WrongLineLeavesTheDefaultAndTheOtherLinesStand) {
  const ParsedSettings parsed = ParseSettings(
      "music_volume = 40\r\nlanguage = english\r\nmusic_volume = very loud\r\nmusic = off", kFile);
  // One problem in all: the wrong second volume is not also reported as a setting given twice.
  ASSERT_EQ(parsed.problems.size(), 1u);
  EXPECT_NE(parsed.problems[0].find("line 3:"), std::string::npos) << parsed.problems[0];
  EXPECT_EQ(parsed.settings.music_volume, 100) << "the default, as the message says";
  EXPECT_EQ(parsed.settings.language, LanguageSetting::kEnglish);
  EXPECT_FALSE(parsed.settings.music) << "a last line without a line end counts";
}

// The later line wins, but the reader is told of both lines so that the forgotten one can be
// found.
TEST(SettingsParserTest, SettingGivenTwiceTakesTheLaterLineAndSaysSo) {
  const ParsedSettings parsed = ParseSettings(
      "\xEF\xBB\xBFlanguage = afrikaans\nscreen = centre\nlanguage = english\n", kFile);
  EXPECT_EQ(parsed.settings.language, LanguageSetting::kEnglish);
  EXPECT_EQ(parsed.settings.screen, ScreenSetting::kCentre) << "the byte-order mark is skipped";
  ASSERT_EQ(parsed.problems.size(), 1u);
  EXPECT_EQ(parsed.problems[0], std::string(kFile) +
                                    ", line 3: language was already set on line 1; this later "
                                    "line is used");
}

TEST(SettingsParserTest, ValuesAreWrittenBackAsTheFileHoldsThem) {
  // The modifiers come out as Ctrl, Alt, Shift and the letter as a capital, whatever way the file
  // spelled them.
  EXPECT_EQ(KeyCombinationText(
                {platform::kModCtrl | platform::kModAlt | platform::kModShift, platform::Key::kT}),
            "Ctrl+Alt+Shift+T");
  // A size is written in a unit that divides it evenly: 1,073,741,824 is exactly 1 GiB, while
  // 500,000,000 is no multiple of 1024 and becomes 500 MB. Zero has no unit, just as the parser
  // accepts it.
  EXPECT_EQ(ByteSizeText(1024ull * 1024 * 1024), "1 GiB");
  EXPECT_EQ(ByteSizeText(500'000'000), "500 MB");
  EXPECT_EQ(ByteSizeText(0), "0");
}

}  // namespace
}  // namespace vonkel::app
