#include "platform/win32/win32_process_launcher.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "windows/child_roles.h"

namespace vonkel::platform {
namespace {

using testing::kChildEchoed;
using testing::TestProgramPath;
using testing::UniqueName;

// Polls as the program starter does, until the child has ended (a minute at most).
ProcessState PollUntilEnded(Win32ProcessLauncher& launcher, ProcessHandle child) {
  // 6000 polls with 10 ms between them make about 60 seconds. A child that is still running then
  // yields kRunning, which fails the caller's check; kUnknown also ends the loop.
  ProcessState state = ProcessState::kRunning;
  for (int poll = 0; poll < 6000 && state == ProcessState::kRunning; ++poll) {
    state = launcher.Poll(child);
    if (state == ProcessState::kRunning) Sleep(10);
  }
  return state;
}

// Makes up a path without creating the file; whoever uses it writes and deletes it.
std::string TempFile(const std::string& stem) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + UniqueName(stem) + ".txt";
}

// A file that cannot be opened reads as an empty string, which the size check in the test then
// catches.
std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(Win32ProcessLauncherTest, ParametersReachTheChildUnchanged) {
  const std::string echo_file = TempFile("vonkel-echo");
  // The activity command line, with characters that quoting rules would otherwise touch.
  const std::string activity = "\"*C:\\Pkg\\#\" \"*an\"na#\" \"*#\" \"*#\" \"*TRUE#\"";
  const std::string parameters = "\"--child-echo\" \"" + echo_file + "\" " + activity;
  Win32ProcessLauncher launcher;
  const StartResult result = launcher.Start(
      TestProgramPath(),
      {"--child-echo", echo_file, "*C:\\Pkg\\#", "*an\"na#", "*#", "*#", "*TRUE#"}, "");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(PollUntilEnded(launcher, result.handle), ProcessState::kEnded);
  EXPECT_EQ(launcher.ExitCode(result.handle), kChildEchoed);
  const std::string command_line = ReadAll(echo_file);
  DeleteFileA(echo_file.c_str());
  ASSERT_GE(command_line.size(), parameters.size());
  EXPECT_EQ(command_line.substr(command_line.size() - parameters.size()), parameters);
}

TEST(Win32ProcessLauncherTest, RunningChildIsReportedUntilItEnds) {
  const std::string event_name = UniqueName("vonkel-child-go");
  // A manual-reset event, not yet signalled. The child cannot finish before SetEvent, so the check
  // for kRunning does not depend on timing.
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, event_name.c_str());
  ASSERT_NE(go, nullptr);
  Win32ProcessLauncher launcher;
  const StartResult result =
      launcher.Start(TestProgramPath(), {"--child-wait-event", event_name}, "");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(launcher.Poll(result.handle), ProcessState::kRunning);
  // While the child runs there is no exit code, which is told apart from an exit code of 0.
  EXPECT_EQ(launcher.ExitCode(result.handle), std::nullopt);
  SetEvent(go);
  EXPECT_EQ(PollUntilEnded(launcher, result.handle), ProcessState::kEnded);
  EXPECT_EQ(launcher.ExitCode(result.handle), 3u);
  // Asked again, the answer stays the same.
  EXPECT_EQ(launcher.Poll(result.handle), ProcessState::kEnded);
  CloseHandle(go);
}

TEST(Win32ProcessLauncherTest, ChildStartsInTheWorkingFolderGiven) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string echo_file = UniqueName("vonkel-folder") + ".txt";  // relative: lands there
  Win32ProcessLauncher launcher;
  const StartResult result = launcher.Start(TestProgramPath(), {"--child-echo", echo_file}, temp);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(PollUntilEnded(launcher, result.handle), ProcessState::kEnded);
  const std::string path = std::string(temp) + echo_file;
  EXPECT_EQ(GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES, true) << path;
  DeleteFileA(path.c_str());
}

TEST(Win32ProcessLauncherTest, MissingProgramGivesTheSystemsReason) {
  Win32ProcessLauncher launcher;
  const StartResult result = launcher.Start("C:\\nowhere\\missing.exe", {}, "");
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());
  // The reason must be a single line; system message texts usually end with a line break.
  EXPECT_EQ(result.error.find('\n'), std::string::npos);
}

TEST(Win32ProcessLauncherTest, UnknownHandleIsUnknown) {
  Win32ProcessLauncher launcher;
  // Neither the reserved value nor a number this launcher never gave out may be taken for an ended
  // child.
  EXPECT_EQ(launcher.Poll(kNoProcess), ProcessState::kUnknown);
  EXPECT_EQ(launcher.Poll(4711), ProcessState::kUnknown);
}

}  // namespace
}  // namespace vonkel::platform
