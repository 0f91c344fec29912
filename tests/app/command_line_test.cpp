/*
 * Pins the exact text of the command lines for the activity and report programs, and which
 * arguments ask for information instead of starting the menu. The arguments are checked first as
 * separate fields, then joined by WindowsCommandLine through two small helpers. A table runs the
 * same folder and name through both builders, so that a difference between the two framings shows
 * side by side.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows_program.h"

namespace vonkel::app {
namespace {

using Arguments = std::vector<std::string>;

// The command line a Windows program is given, as the agreed examples write it.
std::string ActivityCommandLine(std::string_view package_folder, std::string_view learner_name) {
  return platform::WindowsCommandLine(ActivityArguments(package_folder, learner_name));
}

std::string ReportCommandLine(std::string_view package_folder, std::string_view learner_name,
                              char language) {
  return platform::WindowsCommandLine(ReportArguments(package_folder, learner_name, language));
}

// An asterisk opens each field and a hash sign closes it, so an empty field is still written and
// the later ones keep their places.
TEST(ActivityArgumentsTest, AreTheFiveFramedFields) {
  EXPECT_EQ(ActivityArguments("C:\\Pkg\\", "anna"),
            (Arguments{"*C:\\Pkg\\#", "*anna#", "*#", "*#", "*TRUE#"}));
}

// Here a field has only a closing asterisk, and the language letter is written out: 'E' becomes
// ENG.
TEST(ReportArgumentsTest, AreTheSixFramedFields) {
  EXPECT_EQ(ReportArguments("C:\\Pkg\\", "anna", 'E'),
            (Arguments{"C:\\Pkg\\*", "anna*", "*", "*", "TRUE*", "ENG*"}));
}

TEST(ActivityCommandLineTest, MatchesTheAgreedExample) {
  const std::string line = ActivityCommandLine("C:\\Pkg\\", "anna");
  EXPECT_EQ(line, R"("*C:\Pkg\#" "*anna#" "*#" "*#" "*TRUE#")");
  // The quoted fields take 11 + 8 + 4 + 4 + 8 = 35 characters and the four spaces between them
  // make 39.
  EXPECT_EQ(line.size(), 39u);
  EXPECT_TRUE(line.starts_with("\"*C"));
  EXPECT_TRUE(line.ends_with("E#\""));
}

TEST(ReportCommandLineTest, MatchesTheAgreedExample) {
  const std::string line = ReportCommandLine("C:\\Pkg\\", "anna", 'A');
  EXPECT_EQ(line, R"("C:\Pkg\*" "anna*" "*" "*" "TRUE*" "AFR*")");
  // The quoted fields take 10 + 7 + 3 + 3 + 7 + 6 = 36 characters and the five spaces between them
  // make 41.
  EXPECT_EQ(line.size(), 41u);
  EXPECT_TRUE(line.starts_with("\"C"));
  EXPECT_TRUE(line.ends_with("R*\""));
}

// One input with both whole lines expected from it; the language reaches only the report line.
struct LineCase {
  const char* package_folder;
  const char* learner_name;
  char language;
  const char* activity;
  const char* report;
};

class CommandLinesTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLinesTest, InsertEveryTextUnchanged) {
  const LineCase& c = GetParam();
  EXPECT_EQ(ActivityCommandLine(c.package_folder, c.learner_name), c.activity);
  EXPECT_EQ(ReportCommandLine(c.package_folder, c.learner_name, c.language), c.report);
}

// 'X' is expected to give the same empty sixth field as the zero character, so an unknown letter
// is neither passed on nor refused.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLinesTest,
    ::testing::Values(
        LineCase{"/srv/pkg/", "anna", 'E', R"("*/srv/pkg/#" "*anna#" "*#" "*#" "*TRUE#")",
                 R"("/srv/pkg/*" "anna*" "*" "*" "TRUE*" "ENG*")"},
        // An empty name is written like the empty third and fourth fields.
        LineCase{"/srv/pkg/", "", 'A', R"("*/srv/pkg/#" "*#" "*#" "*#" "*TRUE#")",
                 R"("/srv/pkg/*" "*" "*" "*" "TRUE*" "AFR*")"},
        // No language chosen yet: the sixth field is empty.
        LineCase{"/srv/pkg/", "anna", '\0', R"("*/srv/pkg/#" "*anna#" "*#" "*#" "*TRUE#")",
                 R"("/srv/pkg/*" "anna*" "*" "*" "TRUE*" "*")"},
        LineCase{"/srv/pkg/", "anna", 'X', R"("*/srv/pkg/#" "*anna#" "*#" "*#" "*TRUE#")",
                 R"("/srv/pkg/*" "anna*" "*" "*" "TRUE*" "*")"},
        // Quotation marks, asterisks, hash signs and backslashes are neither escaped nor doubled.
        LineCase{"/srv/pkg/", "an\"na", 'A', R"("*/srv/pkg/#" "*an"na#" "*#" "*#" "*TRUE#")",
                 R"("/srv/pkg/*" "an"na*" "*" "*" "TRUE*" "AFR*")"},
        LineCase{"/srv/pkg/", "*a*", 'A', R"("*/srv/pkg/#" "**a*#" "*#" "*#" "*TRUE#")",
                 R"("/srv/pkg/*" "*a**" "*" "*" "TRUE*" "AFR*")"},
        LineCase{"/srv/pkg/", "#b#", 'E', R"("*/srv/pkg/#" "*#b##" "*#" "*#" "*TRUE#")",
                 R"("/srv/pkg/*" "#b#*" "*" "*" "TRUE*" "ENG*")"},
        LineCase{"/my pkg/", "c\\", 'E', R"("*/my pkg/#" "*c\#" "*#" "*#" "*TRUE#")",
                 R"("/my pkg/*" "c\*" "*" "*" "TRUE*" "ENG*")"}));

// Only the whole word in lower case counts, so "--HELP", "help" and "--versions" start the menu.
// The option need not come first: it is also found after a folder.
TEST(InformationAskedTest, HelpAndVersionAreAnsweredAndNothingElseIsRead) {
  struct Case {
    Arguments arguments;
    const char* starts_with;  // null: the menu starts
  };
  const Case cases[] = {
      {{}, nullptr},
      {{"--help"}, "Usage: vonkel"},
      {{"-h"}, "Usage: vonkel"},
      {{"--version"}, "vonkel 0."},
      {{"/srv/vonkel", "--version"}, "vonkel 0."},
      {{"--HELP"}, nullptr},
      {{"help"}, nullptr},
      {{"--versions"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const std::optional<std::string> answer = InformationAsked(c.arguments);
    if (c.starts_with == nullptr) {
      EXPECT_FALSE(answer.has_value());
    } else {
      // Must be an ASSERT, since the lines below read through the optional.
      ASSERT_TRUE(answer.has_value());
      // A search from the back limited to position 0 can match only at the very start, so 0 means
      // that the answer begins with the text.
      EXPECT_EQ(answer->rfind(c.starts_with, 0), 0u) << *answer;
      EXPECT_EQ(answer->back(), '\n');
    }
  }
}

}  // namespace
}  // namespace vonkel::app
