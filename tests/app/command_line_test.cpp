#include "app/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vonkel::app {
namespace {

using Arguments = std::vector<std::string>;

struct SplitCase {
  const char* text;
  Arguments expected;
};

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, GivesTheArgumentsOfTheWindowsRuntime) {
  EXPECT_EQ(SplitCommandLine(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplitCommandLineTest,
    ::testing::Values(
        SplitCase{"", {}}, SplitCase{" \t  ", {}}, SplitCase{"a b\tc", {"a", "b", "c"}},
        SplitCase{"  a   b  ", {"a", "b"}},
        // Quotation marks group and vanish; they may start or end in the middle of an argument.
        SplitCase{R"("a b" c)", {"a b", "c"}}, SplitCase{R"(a"b c"d)", {"ab cd"}},
        SplitCase{R"("")", {""}}, SplitCase{R"("" "")", {"", ""}}, SplitCase{R"("a b)", {"a b"}},
        SplitCase{"\"a\tb\"", {"a\tb"}},
        // Backslashes not before a quotation mark are literal, however many.
        SplitCase{R"(a\b)", {R"(a\b)"}}, SplitCase{R"(a\\b)", {R"(a\\b)"}},
        SplitCase{R"(a\)", {R"(a\)"}}, SplitCase{R"(C:\Pkg\ x)", {R"(C:\Pkg\)", "x"}},
        // 2n+1 backslashes and a quotation mark: n backslashes and a literal mark.
        SplitCase{R"(\")", {R"(")"}}, SplitCase{R"(a\"b)", {R"(a"b)"}},
        SplitCase{R"(a\\\"b)", {R"(a\"b)"}}, SplitCase{R"("a\" b")", {R"(a" b)"}},
        // 2n backslashes and a quotation mark: n backslashes, and the mark toggles quoting.
        SplitCase{R"(a\\"b c")", {R"(a\b c)"}}, SplitCase{R"(a\\\\"b")", {R"(a\\b)"}},
        SplitCase{R"("a\\" b)", {R"(a\)", "b"}},
        // A doubled quotation mark inside quotes is one literal mark, and quoting goes on.
        SplitCase{R"("a""b c")", {R"(a"b c)"}}, SplitCase{R"("a""")", {R"(a")"}},
        SplitCase{R"(a""b)", {"ab"}},
        // The menu's own command lines.
        SplitCase{R"("*C:\Pkg\#" "*anna#" "*#" "*#" "*TRUE#")",
                  {R"(*C:\Pkg\#)", "*anna#", "*#", "*#", "*TRUE#"}},
        SplitCase{R"("*/srv/pkg/#" "*#" "*#" "*#" "*TRUE#")",
                  {"*/srv/pkg/#", "*#", "*#", "*#", "*TRUE#"}},
        SplitCase{R"("C:\Pkg\*" "anna*" "*" "*" "TRUE*" "AFR*")",
                  {R"(C:\Pkg\*)", "anna*", "*", "*", "TRUE*", "AFR*"}},
        SplitCase{R"("/srv/pkg/*" "*" "*" "*" "TRUE*" "*")",
                  {"/srv/pkg/*", "*", "*", "*", "TRUE*", "*"}},
        // A name with a quotation mark is passed on unchanged, and the child splits it so.
        SplitCase{R"("*an"na#" "*#")", {"*anna# *#"}}));

TEST(ActivityCommandLineTest, MatchesTheAgreedExample) {
  const std::string line = ActivityCommandLine("C:\\Pkg\\", "anna");
  EXPECT_EQ(line, R"("*C:\Pkg\#" "*anna#" "*#" "*#" "*TRUE#")");
  EXPECT_EQ(line.size(), 39u);
  EXPECT_TRUE(line.starts_with("\"*C"));
  EXPECT_TRUE(line.ends_with("E#\""));
}

TEST(ReportCommandLineTest, MatchesTheAgreedExample) {
  const std::string line = ReportCommandLine("C:\\Pkg\\", "anna", 'A');
  EXPECT_EQ(line, R"("C:\Pkg\*" "anna*" "*" "*" "TRUE*" "AFR*")");
  EXPECT_EQ(line.size(), 41u);
  EXPECT_TRUE(line.starts_with("\"C"));
  EXPECT_TRUE(line.ends_with("R*\""));
}

struct LineCase {
  const char* appfolder;
  const char* learnername;
  char language;
  const char* activity;
  const char* report;
};

class CommandLinesTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLinesTest, InsertEveryTextUnchanged) {
  const LineCase& c = GetParam();
  EXPECT_EQ(ActivityCommandLine(c.appfolder, c.learnername), c.activity);
  EXPECT_EQ(ReportCommandLine(c.appfolder, c.learnername, c.language), c.report);
}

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
      ASSERT_TRUE(answer.has_value());
      EXPECT_EQ(answer->rfind(c.starts_with, 0), 0u) << *answer;
      EXPECT_EQ(answer->back(), '\n');
    }
  }
}

}  // namespace
}  // namespace vonkel::app
