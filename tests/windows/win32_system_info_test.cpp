#include "platform/win32/win32_system_info.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "learner/documents_folder.h"
#include "platform/win32/win32_program_file.h"
#include "platform/win32/windows_headers.h"

namespace vonkel::platform {
namespace {

// Used for comparing paths, whose case Windows ignores. The unsigned char parameter matters:
// tolower is undefined for negative values, which a plain char above 0x7F may be.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

TEST(Win32SystemInfoTest, EnvironmentBlockHoldsTheProcessesVariables) {
  SetEnvironmentVariableA("VONKEL_TEST_VARIABLE", "Some Value");
  const auto block = Win32SystemInfo().EnvironmentBlock();
  // Removed before the checks; the block is a copy taken while the variable was set, so it still
  // holds the entry.
  SetEnvironmentVariableA("VONKEL_TEST_VARIABLE", nullptr);
  EXPECT_NE(std::find(block.begin(), block.end(), "VONKEL_TEST_VARIABLE=Some Value"), block.end());
  for (const std::string& entry : block) EXPECT_NE(entry.find('='), std::string::npos) << entry;
}

TEST(Win32SystemInfoTest, CurrentDirectoryFollowsTheProcess) {
  char before[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, before);
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  ASSERT_TRUE(SetCurrentDirectoryA(temp));
  char expected[MAX_PATH] = {};
  // The expected value is read back instead of using temp, because GetTempPathA ends its path with
  // a backslash and the current directory is reported without one.
  GetCurrentDirectoryA(MAX_PATH, expected);
  EXPECT_EQ(Win32SystemInfo().CurrentDirectory(), expected);
  SetCurrentDirectoryA(before);
  EXPECT_EQ(Win32SystemInfo().CurrentDirectory(), before);
}

TEST(Win32SystemInfoTest, FoldersAreTheWindowsAndSystemFolders) {
  const Win32SystemInfo info;
  const std::string windows = info.WindowsFolder();
  const std::string system = info.SystemFolder();
  ASSERT_FALSE(windows.empty());
  EXPECT_EQ(Lower(system), Lower(windows) + "\\system32");
  EXPECT_NE(windows.back(), '\\');
  EXPECT_NE(GetFileAttributesA(system.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(Win32SystemInfoTest, DocumentsFolderIsUnderAllUsersProfile) {
  const std::string profile = "C:\\ProgramData";
  SetEnvironmentVariableA("ALLUSERSPROFILE", profile.c_str());
  const std::string documents = learner::GetDocumentsFolder(Win32SystemInfo());
  // The result is in lower case and ends with a backslash: "C:\ProgramData" becomes
  // "c:\programdata\documents\".
  EXPECT_EQ(documents, "c:\\programdata\\documents\\");
  EXPECT_NE(GetFileAttributesA(documents.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Win32SystemInfoTest, WithoutAllUsersProfileTheSystemFolderServes) {
  char saved[1024] = {};
  // A length of 0 means there was no value to save, so nothing is put back below.
  const DWORD length = GetEnvironmentVariableA("ALLUSERSPROFILE", saved, sizeof saved);
  SetEnvironmentVariableA("ALLUSERSPROFILE", nullptr);
  const std::string documents = learner::GetDocumentsFolder(Win32SystemInfo());
  if (length > 0) SetEnvironmentVariableA("ALLUSERSPROFILE", saved);
  // The fallback keeps the case of the system folder and gains the closing backslash, so file
  // names can be appended in both cases.
  EXPECT_EQ(documents, Win32SystemInfo().SystemFolder() + "\\");
}

TEST(Win32ProgramFileTest, FileNameWithoutItsFolder) {
  const std::string name = ProgramFileName();
  EXPECT_EQ(Lower(name), "windows_tests.exe");
}

}  // namespace
}  // namespace vonkel::platform

#include "platform/win32/win32_settings_path.h"

namespace vonkel::platform {
namespace {

// The configuration lies in the folder of data for all users, which %ProgramData% names.
TEST(Win32SettingsPathTest, ConfigurationIsInProgramDataUnderVonkel) {
  char program_data[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableA("ProgramData", program_data, MAX_PATH), 0u);
  std::string expected = program_data;
  if (expected.back() != '\\') expected.push_back('\\');
  expected += "Vonkel\\vonkel.conf";
  EXPECT_EQ(Lower(Win32SettingsFilePath()), Lower(expected));
}

}  // namespace
}  // namespace vonkel::platform
