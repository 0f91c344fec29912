#include "app/program_starter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/package_path.h"
#include "support/doubles/fake_process_launcher.h"
#include "support/file_system_text.h"
#include "support/headless_app.h"

namespace vonkel::app {
namespace {

using platform::FakeProcessLauncher;
using testing::HeadlessApp;
namespace fs = std::filesystem;

// A starter on a headless application with every event logged at its virtual time.
struct StarterFixture {
  HeadlessApp h;
  FakeProcessLauncher launcher;
  ProgramStarter starter{h.app, launcher};
  std::vector<std::string> events;
  std::vector<std::int64_t> finished_at;

  StarterFixture() {
    starter.Command = "/srv/pkg/denke/letterassos.exe";
    starter.Parameters = R"("*/srv/pkg/#" "*anna#" "*#" "*#" "*TRUE#")";
    starter.OnAfterStart = [this] { events.push_back("after start"); };
    starter.OnError = [this](const std::string& error) { events.push_back("error: " + error); };
    starter.OnFinished = [this] {
      events.push_back("finished");
      finished_at.push_back(h.now());
    };
  }
};

TEST(ProgramStarterTest, StartsTheCommandWithItsSplitParametersInTheCurrentFolder) {
  StarterFixture f;
  EXPECT_TRUE(f.starter.StartProgram());
  ASSERT_EQ(f.launcher.starts.size(), 1u);
  EXPECT_EQ(f.launcher.starts[0].path, platform::NativeName("/srv/pkg/denke/letterassos.exe"));
  EXPECT_EQ(f.launcher.starts[0].arguments,
            (std::vector<std::string>{"*/srv/pkg/#", "*anna#", "*#", "*#", "*TRUE#"}));
  EXPECT_EQ(f.launcher.starts[0].working_folder, "");
}

TEST(ProgramStarterTest, EmptyParametersGiveNoArguments) {
  StarterFixture f;
  f.starter.Parameters.clear();
  f.starter.StartProgram();
  ASSERT_EQ(f.launcher.starts.size(), 1u);
  EXPECT_TRUE(f.launcher.starts[0].arguments.empty());
}

TEST(ProgramStarterTest, AfterStartFiresBeforeStartProgramReturns) {
  StarterFixture f;
  f.starter.StartProgram();
  EXPECT_EQ(f.events, (std::vector<std::string>{"after start"}));
  EXPECT_TRUE(f.starter.watching());
}

TEST(ProgramStarterTest, FailedStartFiresOnlyErrorWithTheSystemsText) {
  StarterFixture f;
  f.launcher.failures[platform::NativeName(f.starter.Command)] = "No such file or directory";
  EXPECT_FALSE(f.starter.StartProgram());
  EXPECT_EQ(f.events, (std::vector<std::string>{"error: No such file or directory"}));
  EXPECT_FALSE(f.starter.watching());
  f.h.Advance(3000);
  EXPECT_EQ(f.events.size(), 1u);
  EXPECT_TRUE(f.launcher.polls.empty());
}

struct EndCase {
  int ends_after_ms;
  std::int64_t finished_at_ms;
};

class ProgramStarterEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProgramStarterEndTest, FinishedFiresOnceAtTheFirstCheckAfterTheEnd) {
  StarterFixture f;
  f.starter.StartProgram();
  const platform::ProcessHandle child = f.launcher.last_child();
  f.h.Advance(GetParam().ends_after_ms);
  EXPECT_TRUE(f.finished_at.empty());
  f.launcher.EndChild(child);
  f.h.Advance(5000);
  EXPECT_EQ(f.finished_at, (std::vector<std::int64_t>{GetParam().finished_at_ms}));
  EXPECT_FALSE(f.starter.watching());
  // Watching stops with the event: no more questions about the child.
  const size_t polls = f.launcher.polls.size();
  EXPECT_EQ(polls, static_cast<size_t>(GetParam().finished_at_ms / 500));
  f.h.Advance(5000);
  EXPECT_EQ(f.launcher.polls.size(), polls);
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramStarterEndTest,
                         ::testing::Values(EndCase{0, 500}, EndCase{1, 500}, EndCase{499, 500},
                                           EndCase{501, 1000}, EndCase{1700, 2000}));

TEST(ProgramStarterTest, RunningChildIsAskedEveryHalfSecond) {
  StarterFixture f;
  f.starter.StartProgram();
  f.h.Advance(2600);
  EXPECT_EQ(f.launcher.polls, (std::vector<platform::ProcessHandle>(5, f.launcher.last_child())));
  EXPECT_TRUE(f.finished_at.empty());
}

TEST(ProgramStarterTest, StartWithoutAChildToWatchFinishesAtTheFirstCheck) {
  StarterFixture f;
  f.launcher.starts_give_no_handle = true;
  f.starter.StartProgram();
  EXPECT_EQ(f.events, (std::vector<std::string>{"after start"}));
  f.h.Advance(3000);
  EXPECT_EQ(f.finished_at, (std::vector<std::int64_t>{500}));
}

TEST(ProgramStarterTest, ChildTheSystemCanNoLongerTellAboutCountsAsFinished) {
  StarterFixture f;
  f.starter.StartProgram();
  f.h.Advance(1200);
  f.launcher.LoseChild(f.launcher.last_child());
  f.h.Advance(3000);
  EXPECT_EQ(f.finished_at, (std::vector<std::int64_t>{1500}));
}

TEST(ProgramStarterTest, SecondStartWhileWatchingDoesNothing) {
  StarterFixture f;
  f.starter.StartProgram();
  f.events.clear();
  f.starter.Command = "/srv/pkg/skrif/skrif.exe";
  EXPECT_FALSE(f.starter.StartProgram());
  EXPECT_EQ(f.launcher.starts.size(), 1u);
  EXPECT_TRUE(f.events.empty());
  // The first child is still the one watched.
  f.launcher.EndChild(f.launcher.last_child());
  f.h.Advance(500);
  EXPECT_EQ(f.events, (std::vector<std::string>{"finished"}));
}

TEST(ProgramStarterTest, CanStartAgainFromItsOwnFinishedEvent) {
  StarterFixture f;
  int finishes = 0;
  f.starter.OnFinished = [&] {
    if (++finishes == 1) {
      EXPECT_TRUE(f.starter.StartProgram());
    }
  };
  f.starter.StartProgram();
  f.launcher.EndChild(f.launcher.last_child());
  f.h.Advance(500);
  ASSERT_EQ(f.launcher.starts.size(), 2u);
  EXPECT_TRUE(f.starter.watching());
  f.h.Advance(1000);
  EXPECT_EQ(finishes, 1);
  f.launcher.EndChild(f.launcher.last_child());
  f.h.Advance(500);
  EXPECT_EQ(finishes, 2);
  EXPECT_FALSE(f.starter.watching());
}

TEST(ProgramStarterTest, DestroyedWhileWatchingAsksNoMore) {
  HeadlessApp h;
  FakeProcessLauncher launcher;
  auto starter = std::make_unique<ProgramStarter>(h.app, launcher);
  bool finished = false;
  starter->OnFinished = [&] { finished = true; };
  starter->Command = "/bin/true";
  starter->StartProgram();
  h.Advance(600);
  starter.reset();
  const size_t polls = launcher.polls.size();
  launcher.EndChild(launcher.last_child());
  h.Advance(2000);
  EXPECT_EQ(launcher.polls.size(), polls);
  EXPECT_FALSE(finished);
}

// A package laid out with letter cases of its own, removed at the end.
class CasedPackage {
 public:
  CasedPackage() {
    std::random_device seed;
    root_ = fs::temp_directory_path() / ("vonkel-starter-" + std::to_string(seed()));
    fs::create_directories(root_ / "Denke");
    std::ofstream(root_ / "Denke" / "LetterAssos.EXE") << "program";
  }
  ~CasedPackage() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  std::string folder() const { return root_.string() + platform::kPathSeparator; }

 private:
  fs::path root_;
};

TEST(ProgramStarterTest, CommandAndWorkingFolderAreFoundWhateverTheirLetterCase) {
  CasedPackage package;
  StarterFixture f;
  f.starter.Command = package.folder() + "denke/letterassos.exe";
  f.starter.DefaultDir = package.folder() + "DENKE";
  f.starter.StartProgram();
  ASSERT_EQ(f.launcher.starts.size(), 1u);
  using testing::AsTheFileSystemCompares;
  EXPECT_EQ(AsTheFileSystemCompares(f.launcher.starts[0].path),
            AsTheFileSystemCompares(package.folder() + "Denke/LetterAssos.EXE"));
  EXPECT_EQ(AsTheFileSystemCompares(f.launcher.starts[0].working_folder),
            AsTheFileSystemCompares(package.folder() + "Denke"));
}

TEST(ProgramStarterTest, RelativeCommandNamesAFileInThisProgramsFolder) {
  StarterFixture f;
  f.starter.Command = "report/report.exe";
  f.starter.DefaultDir = "/tmp";
  f.starter.StartProgram();
  ASSERT_EQ(f.launcher.starts.size(), 1u);
  EXPECT_EQ(f.launcher.starts[0].path,
            platform::NativeName((fs::current_path() / "report/report.exe").string()));
}

// Names folders as a Windows program under Wine finds them, for the files whose name ends in
// ".exe", and keeps the argument text each start was given.
class DriveNamingLauncher : public FakeProcessLauncher {
 public:
  std::string FolderNameFor(const std::string& path, const std::string& folder) override {
    if (!path.ends_with(".exe")) return folder;
    std::string name = "Z:" + folder;
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
  }
  platform::StartResult StartCommandLine(const std::string& path, const std::string& parameters,
                                         const std::vector<std::string>& arguments,
                                         const std::string& working_folder) override {
    texts.push_back(parameters);
    return FakeProcessLauncher::StartCommandLine(path, parameters, arguments, working_folder);
  }
  std::vector<std::string> texts;
};

struct FolderNameCase {
  std::string program;
  std::string parameters;
  std::string given;
};

class ParametersForProgramTest : public ::testing::TestWithParam<FolderNameCase> {};

TEST_P(ParametersForProgramTest, OnlyThePackageFolderFieldIsRenamed) {
  DriveNamingLauncher launcher;
  EXPECT_EQ(
      ParametersForProgram(launcher, GetParam().program, GetParam().parameters, "/srv/vonkel/"),
      GetParam().given);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParametersForProgramTest,
    ::testing::Values(
        FolderNameCase{"/srv/vonkel/lees/lees.exe", ActivityCommandLine("/srv/vonkel/", "anna"),
                       R"("*Z:\srv\vonkel\#" "*anna#" "*#" "*#" "*TRUE#")"},
        FolderNameCase{"/srv/vonkel/report/report.exe",
                       ReportCommandLine("/srv/vonkel/", "anna", 'A'),
                       R"("Z:\srv\vonkel\*" "anna*" "*" "*" "TRUE*" "AFR*")"},
        // A learner named like the folder keeps the name.
        FolderNameCase{"/srv/vonkel/lees/lees.exe",
                       ActivityCommandLine("/srv/vonkel/", "/srv/vonkel/"),
                       R"("*Z:\srv\vonkel\#" "*/srv/vonkel/#" "*#" "*#" "*TRUE#")"},
        FolderNameCase{"/srv/vonkel/lees/lees.exe", ActivityCommandLine("/srv/vonkel/", "a\"b#*"),
                       R"("*Z:\srv\vonkel\#" "*a"b#*#" "*#" "*#" "*TRUE#")"},
        // A native program gets the text unchanged, and so does a text without the folder.
        FolderNameCase{"/srv/vonkel/lees/lees", ActivityCommandLine("/srv/vonkel/", "anna"),
                       ActivityCommandLine("/srv/vonkel/", "anna")},
        FolderNameCase{"/srv/vonkel/lees/lees.exe", ActivityCommandLine("/srv/other/", "anna"),
                       ActivityCommandLine("/srv/other/", "anna")},
        FolderNameCase{"/srv/vonkel/lees/lees.exe", "", ""}));

#ifndef _WIN32
// Windows programs are started through another layer only where they are not at home.
TEST(ProgramStarterTest, WindowsProgramGetsThePackageFolderInItsOwnNameSplitAlike) {
  HeadlessApp h;
  DriveNamingLauncher launcher;
  ProgramStarter starter(h.app, launcher);
  starter.Command = "/srv/vonkel/lees/lees.exe";
  starter.DefaultDir = "/srv/vonkel";
  starter.Parameters = ActivityCommandLine("/srv/vonkel/", "anna");
  starter.StartProgram();
  ASSERT_EQ(launcher.texts.size(), 1u);
  EXPECT_EQ(launcher.texts[0], R"("*Z:\srv\vonkel\#" "*anna#" "*#" "*#" "*TRUE#")");
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].arguments,
            (std::vector<std::string>{"*Z:\\srv\\vonkel\\#", "*anna#", "*#", "*#", "*TRUE#"}));
}
#endif

}  // namespace
}  // namespace vonkel::app
