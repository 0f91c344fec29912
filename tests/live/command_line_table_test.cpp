// The recorded command lines, through the program starter and the real launcher: what a native
// activity program receives, and what Wine is handed for a Windows one (a stand-in "wine" first
// in PATH writes its arguments down instead of starting anything).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program_starter.h"
#include "live/support/x_session.h"
#include "platform/posix/posix_process_launcher.h"
#include "support/command_line_cases.h"
#include "support/headless_app.h"
#include "support/scoped_environment.h"

namespace vonkel::app {
namespace {

namespace fs = std::filesystem;
using testing::CommandLineCase;
using testing::ScopedEnvironment;
using testing::WithFolders;

// Writes each argument after the program's own name on a line of its own.
constexpr const char* kRecordingScript =
    "#!/bin/sh\n"
    "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > \"$VONKEL_TEST_ARGUMENTS\"\n";

void WriteProgram(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  chmod(path.c_str(), 0755);
}

std::vector<std::string> LinesOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

std::string WineName(const std::string& folder) {
  std::string name = "Z:" + folder;
  for (char& c : name) c = c == '/' ? '\\' : c;
  return name;
}

class CommandLineTableTest : public ::testing::TestWithParam<CommandLineCase> {
 protected:
  CommandLineTableTest()
      : root_(fs::temp_directory_path() /
              ("vonkel-lines-" + std::to_string(std::random_device{}()))),
        record_("VONKEL_TEST_ARGUMENTS", (root_ / "arguments").c_str()),
        path_("PATH", ((root_ / "bin").string() + ":/usr/bin:/bin").c_str()),
        prefix_("WINEPREFIX", (root_ / "no-prefix").c_str()) {
    WriteProgram(root_ / "bin" / "wine", kRecordingScript);
    folder_ = (root_ / GetParam().folder).string() + "/";
    fs::create_directories(folder_);
    old_folder_ = fs::current_path();
    // The menu's children start in its current folder, which is the package folder.
    fs::current_path(folder_);
  }
  ~CommandLineTableTest() override {
    fs::current_path(old_folder_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Starts `program` as the menu starts a tile's or the report's program, until it has ended.
  std::vector<std::string> ArgumentsReceivedBy(const std::string& program) {
    const CommandLineCase& c = GetParam();
    const std::string learner = WithFolders(c.learner, folder_);
    EXPECT_TRUE(starter_.Start(program, c.report ? ReportArguments(folder_, learner, c.language)
                                                 : ActivityArguments(folder_, learner)));
    EXPECT_TRUE(live::XSession::WaitUntil([this] {
      h_.Advance(ProgramStarter::kCheckIntervalMs);
      return !starter_.watching();
    }));
    return LinesOf(root_ / "arguments");
  }

  // Beside the package folder: the folder with a backslash in its name cannot be looked up as
  // the package's programs are.
  std::string ProgramPath() const { return (root_ / "programs/lees/lees.exe").string(); }

  fs::path root_;
  ScopedEnvironment record_, path_, prefix_;
  std::string folder_;
  fs::path old_folder_;
  vonkel::testing::HeadlessApp h_;
  platform::PosixProcessLauncher launcher_{std::vector<std::string>{}};
  ProgramStarter starter_{h_.app, launcher_};
};

TEST_P(CommandLineTableTest, NativeProgramReceivesTheRecordedArguments) {
  const std::string program = ProgramPath();
  WriteProgram(program, kRecordingScript);
  std::vector<std::string> expected;
  for (const std::string& argument : GetParam().native_arguments) {
    expected.push_back(WithFolders(argument, folder_));
  }
  EXPECT_EQ(ArgumentsReceivedBy(program), expected);
}

TEST_P(CommandLineTableTest, WindowsProgramIsHandedTheRecordedCommandLineThroughWine) {
  const std::string program = ProgramPath();
  WriteProgram(program, "MZ a Windows program");
  const std::vector<std::string> handed = ArgumentsReceivedBy(program);
  // Wine's script host, the start script, the program, and its command line.
  ASSERT_EQ(handed.size(), 5u);
  EXPECT_EQ(handed[3], WineName(program));
  EXPECT_EQ(handed[4], WithFolders(GetParam().wine_line, folder_, WineName(folder_)));
}

INSTANTIATE_TEST_SUITE_P(Recorded, CommandLineTableTest,
                         ::testing::ValuesIn(vonkel::testing::CommandLineCases()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vonkel::app
