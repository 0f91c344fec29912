/*
 * Checks how a Windows program is told from other files, and how a Unix path is written for such a
 * program under Wine. The first part writes bytes to a temporary file and asks about that file.
 * The second works on text alone: each case brings its own list of drives, so no Wine set-up is
 * needed. Both are driven by tables, so a new rule needs only a new row.
 */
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
