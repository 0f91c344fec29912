#include "platform/windows_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace vonkel::platform {
namespace {

namespace fs = std::filesystem;

struct ExecutableCase {
  const char* description;
  // A std::string rather than a plain pointer, since the contents may include zero bytes.
  std::string bytes;  // the file's contents
  bool windows;
};

class WindowsExecutableTest : public ::testing::TestWithParam<ExecutableCase> {};

TEST_P(WindowsExecutableTest, TellsByTheFirstTwoBytes) {
  const fs::path file =
      fs::temp_directory_path() / ("vonkel-mz-" + std::to_string(std::random_device{}()));
  {
    // The inner scope closes the stream, so the bytes are in the file before it is opened again
    // for the check.
    std::ofstream out(file, std::ios::binary);
    out << GetParam().bytes;
  }
  EXPECT_EQ(IsWindowsExecutable(file.string()), GetParam().windows) << GetParam().description;
  fs::remove(file);
}

// The first row gives its length, 6, because the text would otherwise end at its first zero byte.
// The ELF row is split in two since the E would be read as one more hex digit of the escape before
// it.
INSTANTIATE_TEST_SUITE_P(
    Headers, WindowsExecutableTest,
    ::testing::Values(ExecutableCase{"a Windows program", std::string("MZ\x90\0\3\0", 6), true},
                      ExecutableCase{"nothing but the header", "MZ", true},
                      ExecutableCase{"a Linux program",
                                     "\x7f"
                                     "ELF\2\1\1",
                                     false},
                      ExecutableCase{"a shell script", "#!/bin/sh\nexit 0\n", false},
                      ExecutableCase{"the header in lower case", "mz\x90", false},
                      ExecutableCase{"the header reversed", "ZM\x90", false},
                      ExecutableCase{"one byte", "M", false},
                      ExecutableCase{"an empty file", "", false}));

// A path that can't be read as a file gives a plain no rather than an error.
TEST(WindowsExecutableTest, MissingFileOrFolderIsNotOne) {
  EXPECT_FALSE(IsWindowsExecutable("/nonexistent/vonkel/lees.exe"));
  EXPECT_FALSE(IsWindowsExecutable(fs::temp_directory_path().string()));
}

using Arguments = std::vector<std::string>;

struct SplitCase {
  const char* text;
  Arguments expected;
};

class SplitWindowsCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitWindowsCommandLineTest, GivesTheArgumentsOfTheWindowsRuntime) {
  EXPECT_EQ(SplitWindowsCommandLine(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplitWindowsCommandLineTest,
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

struct CommandLineCase {
  Arguments arguments;
  const char* command_line;
};

class WindowsCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(WindowsCommandLineTest, QuotesEachArgumentAndLeavesItsTextAsItIs) {
  EXPECT_EQ(WindowsCommandLine(GetParam().arguments), GetParam().command_line);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowsCommandLineTest,
    ::testing::Values(CommandLineCase{{}, ""}, CommandLineCase{{""}, R"("")"},
                      CommandLineCase{{"plain", "two words", ""}, R"("plain" "two words" "")"},
                      CommandLineCase{{"a\\b", "\tt"}, "\"a\\b\" \"\tt\""},
                      // Closing backslashes are doubled so that the quotation mark still closes.
                      CommandLineCase{{"C:\\Pkg\\", "x"}, R"("C:\Pkg\\" "x")"},
                      CommandLineCase{{"\\"}, R"("\\")"},
                      // The package's programs take quotation marks as they stand.
                      CommandLineCase{{"*an\"na#", "*#"}, R"("*an"na#" "*#")"},
                      CommandLineCase{{"a\\\"b"}, R"("a\"b")"}));

class RoundTripTest : public ::testing::TestWithParam<Arguments> {};

// Arguments without a quotation mark reach a Windows program, and a native one, as given.
TEST_P(RoundTripTest, ArgumentsWithoutQuotationMarksSplitBackIntoThemselves) {
  EXPECT_EQ(SplitWindowsCommandLine(WindowsCommandLine(GetParam())), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Arguments, RoundTripTest,
                         ::testing::Values(Arguments{"plain", "two words", ""},
                                           Arguments{"C:\\Pkg\\", "end\\", "\\\\"},
                                           Arguments{"a\\\\b", "\\x\\"},
                                           Arguments{"*C:\\Pkg\\#", "*anna#", "*#", "\ttab"},
                                           Arguments{"r\xC3\xAAn\xC3\xA9 \xEB\xF4", "\n"}));

struct RenameCase {
  Arguments arguments;
  Arguments renamed;
};

class WithFolderRenamedTest : public ::testing::TestWithParam<RenameCase> {};

TEST_P(WithFolderRenamedTest, OnlyTheFirstPlaceOfTheFolderIsRenamed) {
  EXPECT_EQ(WithFolderRenamed(GetParam().arguments, "/srv/vonkel/", "Z:\\srv\\vonkel\\"),
            GetParam().renamed);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, WithFolderRenamedTest,
    ::testing::Values(RenameCase{{"*/srv/vonkel/#", "*anna#", "*#", "*#", "*TRUE#"},
                                 {R"(*Z:\srv\vonkel\#)", "*anna#", "*#", "*#", "*TRUE#"}},
                      RenameCase{{"/srv/vonkel/*", "anna*", "*", "*", "TRUE*", "AFR*"},
                                 {R"(Z:\srv\vonkel\*)", "anna*", "*", "*", "TRUE*", "AFR*"}},
                      // A learner named like the folder keeps the name.
                      RenameCase{{"*/srv/vonkel/#", "*/srv/vonkel/#"},
                                 {R"(*Z:\srv\vonkel\#)", "*/srv/vonkel/#"}},
                      // The first argument that holds it, wherever it stands.
                      RenameCase{{"--x", "a/srv/vonkel/b/srv/vonkel/"},
                                 {"--x", R"(aZ:\srv\vonkel\b/srv/vonkel/)"}},
                      // Arguments without the folder stay as they are.
                      RenameCase{{"*/srv/other/#", "*anna#"}, {"*/srv/other/#", "*anna#"}},
                      RenameCase{{}, {}}));

TEST(WithFolderRenamedTest, AnUnknownFolderRenamesNothing) {
  EXPECT_EQ(WithFolderRenamed({"*/srv/vonkel/#"}, "", "Z:\\"), Arguments{"*/srv/vonkel/#"});
}

struct PathCase {
  std::string path;
  std::vector<WineDrive> drives;
  std::string windows;
};

class WindowsPathFormTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(WindowsPathFormTest, NamesThePathAsWineDoes) {
  EXPECT_EQ(WindowsPathForm(GetParam().path, GetParam().drives), GetParam().windows)
      << GetParam().path;
}

// Drive folders carry no closing slash. The empty folder of z stands for the root, so with this
// list every absolute path has a drive.
const std::vector<WineDrive> kNewPrefix{{'c', "/home/anna/.wine/drive_c"}, {'z', ""}};

INSTANTIATE_TEST_SUITE_P(
    Drives, WindowsPathFormTest,
    ::testing::Values(
        PathCase{"/srv/vonkel/", kNewPrefix, "Z:\\srv\\vonkel\\"},
        PathCase{"/srv/vonkel", kNewPrefix, "Z:\\srv\\vonkel"},
        PathCase{"/srv/vonkel/lees/lees.exe", kNewPrefix, "Z:\\srv\\vonkel\\lees\\lees.exe"},
        PathCase{"/", kNewPrefix, "Z:\\"},
        PathCase{"/home/anna/.wine/drive_c/Vonkel/", kNewPrefix, "C:\\Vonkel\\"},
        PathCase{"/home/anna/.wine/drive_c", kNewPrefix, "C:\\"},
        // A drive's folder counts only as whole names: drive_cx is not on drive C.
        PathCase{"/home/anna/.wine/drive_cx/", kNewPrefix, "Z:\\home\\anna\\.wine\\drive_cx\\"},
        // The drive of the longest leading folder wins, whatever its letter.
        PathCase{"/srv/vonkel/", {{'z', ""}, {'d', "/srv"}, {'e', "/srv/vonkel"}}, "E:\\"},
        PathCase{"/srv/vonkel/report/", {{'e', "/srv"}, {'d', "/srv/vonkel"}}, "D:\\report\\"},
        // Among drives of the same folder, the first letter.
        PathCase{"/media/stick/", {{'f', "/media"}, {'e', "/media"}}, "E:\\stick\\"},
        PathCase{"/media/stick/", {{'E', "/media"}}, "E:\\stick\\"},
        PathCase{"/srv/vonkel/", {{'c', "/home/anna/.wine/drive_c"}}, "\\\\?\\unix\\srv\\vonkel\\"},
        PathCase{"/srv/vonkel/", {}, "\\\\?\\unix\\srv\\vonkel\\"},
        // Spaces and other characters stay as they are.
        PathCase{"/srv/Vonkel Gr 0-1/#1/", kNewPrefix, "Z:\\srv\\Vonkel Gr 0-1\\#1\\"}));

}  // namespace
}  // namespace vonkel::platform
