// The menu's program starter on the Windows launcher: what a started activity receives.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/command_line.h"
#include "app/program_starter.h"
#include "platform/win32/win32_process_launcher.h"
#include "support/headless_app.h"
#include "windows/child_roles.h"

namespace vonkel::app {
namespace {

using platform::testing::TestProgramPath;
using platform::testing::UniqueName;

// The starter is built from the application and the launcher, so both are declared before it and
// outlive it. The callbacks hold a pointer to this object, which therefore has to stay where it
// was created.
struct StarterOnWindows {
  vonkel::testing::HeadlessApp h;
  platform::Win32ProcessLauncher launcher;
  ProgramStarter starter{h.app, launcher};
  int started = 0;
  int finished = 0;
  std::string error;

  StarterOnWindows() {
    starter.on_started = [this] { ++started; };
    starter.on_ended = [this] { ++finished; };
    starter.on_start_failed = [this](const std::string& text) { error = text; };
  }

  // The starter's checks run on virtual time; the child ends in real time.
  void RunUntilFinished() {
    // Waits for the end callback and gives up after 600 rounds, about six seconds of real time, so
    // a child that hangs fails the count checked afterwards instead of blocking the run.
    for (int check = 0; check < 600 && finished == 0; ++check) {
      Sleep(10);
      h.Advance(ProgramStarter::kCheckIntervalMs);
    }
  }
};

TEST(ProgramStarterOnWindowsTest, ActivityReceivesItsCommandLineUnchanged) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string echo_file = std::string(folder) + UniqueName("vonkel-activity") + ".txt";
  // Quotation marks, asterisks and hash signs in the name are passed on as they are.
  const std::string activity_line = R"("*C:\Pkg\#" "*an"*#na#" "*#" "*#" "*TRUE#")";
  StarterOnWindows s;
  std::vector<std::string> arguments{"--child-echo", echo_file};
  for (const std::string& field : ActivityArguments("C:\\Pkg\\", "an\"*#na")) {
    arguments.push_back(field);
  }
  ASSERT_TRUE(s.starter.Start(TestProgramPath(), arguments)) << s.error;
  // The start is reported before Start returns, with no turn of the loop in between.
  EXPECT_EQ(s.started, 1);
  // The echo file is complete only once the child has ended, so this comes before reading it.
  s.RunUntilFinished();
  EXPECT_EQ(s.finished, 1);
  std::ifstream file(echo_file, std::ios::binary);
  const std::string command_line{std::istreambuf_iterator<char>(file),
                                 std::istreambuf_iterator<char>()};
  file.close();
  DeleteFileA(echo_file.c_str());
  // A shorter line would make the subtraction below wrap.
  ASSERT_GE(command_line.size(), activity_line.size());
  EXPECT_EQ(command_line.substr(command_line.size() - activity_line.size()), activity_line);
}

TEST(ProgramStarterOnWindowsTest, MissingActivityIsAnErrorWithTheSystemsText) {
  StarterOnWindows s;
  // A failed start reports through the error callback alone: no start is counted and nothing is
  // left to watch.
  EXPECT_FALSE(s.starter.Start("C:\\Pkg\\denke\\letterassos.exe"));
  EXPECT_FALSE(s.error.empty());
  EXPECT_EQ(s.started, 0);
  EXPECT_FALSE(s.starter.watching());
}

}  // namespace
}  // namespace vonkel::app
