// The recorded command lines on Windows: what the program starter and the Win32 launcher hand
// a started activity or report program, read back from the child's own command line.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/command_line.h"
#include "app/program_starter.h"
#include "platform/win32/win32_process_launcher.h"
#include "support/command_line_cases.h"
#include "support/headless_app.h"
#include "windows/child_roles.h"

namespace vonkel::app {
namespace {

using platform::testing::TestProgramPath;
using platform::testing::UniqueName;
using vonkel::testing::CommandLineCase;
using vonkel::testing::WithFolders;

class CommandLineTableOnWindowsTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTableOnWindowsTest, ProgramReceivesTheRecordedCommandLine) {
  const CommandLineCase& c = GetParam();
  // The same folder goes into the learner, the arguments and the expected line, so all three must
  // be built from this one string.
  const std::string folder = std::string("C:\\") + c.folder + "\\";
  const std::string learner = WithFolders(c.learner, folder);
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string echo_file = std::string(temp) + UniqueName("vonkel-line") + ".txt";

  vonkel::testing::HeadlessApp h;
  platform::Win32ProcessLauncher launcher;
  ProgramStarter starter{h.app, launcher};
  // The child takes these two for itself: the flag picks its role and the path says where to
  // write. The recorded fields follow them, so they end the command line.
  std::vector<std::string> arguments{"--child-echo", echo_file};
  for (const std::string& field : c.report ? ReportArguments(folder, learner, c.language)
                                           : ActivityArguments(folder, learner)) {
    arguments.push_back(field);
  }
  ASSERT_TRUE(starter.Start(TestProgramPath(), arguments));
  // Each round gives the child 10 ms of real time to end, then moves virtual time on by one check
  // interval so that the starter looks again. 600 rounds allow about six seconds.
  for (int check = 0; check < 600 && starter.watching(); ++check) {
    Sleep(10);
    h.Advance(ProgramStarter::kCheckIntervalMs);
  }
  EXPECT_FALSE(starter.watching());

  std::ifstream file(echo_file, std::ios::binary);
  const std::string command_line{std::istreambuf_iterator<char>(file),
                                 std::istreambuf_iterator<char>()};
  file.close();
  DeleteFileA(echo_file.c_str());
  const std::string expected = WithFolders(c.windows_line, folder);
  // Guards the subtraction below, which would wrap if the child wrote nothing or too little.
  ASSERT_GE(command_line.size(), expected.size()) << command_line;
  // Only the tail is compared, since the line begins with the test program's path and the echo
  // arguments, which differ from run to run.
  EXPECT_EQ(command_line.substr(command_line.size() - expected.size()), expected);
}

// The label becomes part of the test's name, so each case needs its own, made of characters
// GoogleTest accepts in names.
INSTANTIATE_TEST_SUITE_P(Recorded, CommandLineTableOnWindowsTest,
                         ::testing::ValuesIn(vonkel::testing::CommandLineCases()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vonkel::app
