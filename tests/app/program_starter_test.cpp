/*
 * Runs ProgramStarter against a fake launcher and a headless application whose virtual clock moves
 * when a test advances it. A test sets the fixture's fields, calls Start, ends or loses the child
 * through the launcher, and then advances the clock, because the starter learns of an end at its
 * next half-second check and not at the moment it happens. The callbacks write to a shared event
 * log with separate finish times, and the launcher's records of starts and polls show what was
 * asked of the system.
 */
#include "app/program_starter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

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
  // The order of these members matters: the starter is built from the application and the
  // launcher, so both must exist before it and be destroyed after it.
  HeadlessApp h;
  FakeProcessLauncher launcher;
  ProgramStarter starter{h.app, launcher};
  std::vector<std::string> events;
  // Virtual milliseconds of each "finished" event, kept apart from the log so that a test can
  // compare the times alone.
  std::vector<std::int64_t> finished_at;
  std::string program = "/srv/pkg/denke/letterassos.exe";
  // The two equal entries would reveal a launch that merged or dropped repeated arguments.
  std::vector<std::string> arguments{"*/srv/pkg/#", "*anna#", "*#", "*#", "*TRUE#"};
  std::string working_folder;

  // The fields are read at the moment of the call, so a test changes program, arguments or folder
  // before it.
  bool Start() { return starter.Start(program, arguments, working_folder); }

  // The callbacks capture `this`, so a fixture must stay where it was built; a copy would log into
  // the first object.
  StarterFixture() {
    starter.on_started = [this] { events.push_back("after start"); };
    starter.on_start_failed = [this](const std::string& error) {
      events.push_back("error: " + error);
    };
    starter.on_ended = [this] {
      events.push_back("finished");
      finished_at.push_back(h.now());
    };
  }
};

TEST(ProgramStarterTest, StartsTheProgramWithItsArgumentsInTheCurrentFolder) {
  StarterFixture f;
  EXPECT_TRUE(f.Start());
  ASSERT_EQ(f.launcher.starts.size(), 1u);
  EXPECT_EQ(f.launcher.starts[0].path, platform::NativeName("/srv/pkg/denke/letterassos.exe"));
  EXPECT_EQ(f.launcher.starts[0].arguments,
            (std::vector<std::string>{"*/srv/pkg/#", "*anna#", "*#", "*#", "*TRUE#"}));
  EXPECT_EQ(f.launcher.starts[0].working_folder, "");
}

TEST(ProgramStarterTest, NoArgumentsGiveNone) {
  StarterFixture f;
  f.arguments.clear();
  f.Start();
  ASSERT_EQ(f.launcher.starts.size(), 1u);
  EXPECT_TRUE(f.launcher.starts[0].arguments.empty());
}

TEST(ProgramStarterTest, StartedFiresBeforeStartReturns) {
  StarterFixture f;
  f.Start();
  // The clock has not moved yet, so the event can have come only from within Start itself.
  EXPECT_EQ(f.events, (std::vector<std::string>{"after start"}));
  EXPECT_TRUE(f.starter.watching());
}

TEST(ProgramStarterTest, FailedStartFiresOnlyErrorWithTheSystemsText) {
  StarterFixture f;
  // The failure is keyed by the native name because that is the form in which the launcher
  // receives the path.
  f.launcher.failures[platform::NativeName(f.program)] = "No such file or directory";
  EXPECT_FALSE(f.Start());
  EXPECT_EQ(f.events, (std::vector<std::string>{"error: No such file or directory"}));
  EXPECT_FALSE(f.starter.watching());
  // Six checks would fit in 3000 ms; after a failed start not one may take place.
  f.h.Advance(3000);
  EXPECT_EQ(f.events.size(), 1u);
  EXPECT_TRUE(f.launcher.polls.empty());
}

// A child that ends between two checks is reported at the next multiple of 500 ms: an end at 501
// gives 1000, and one at 1700 gives 2000.
struct EndCase {
  int ends_after_ms;
  std::int64_t finished_at_ms;
};

class ProgramStarterEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProgramStarterEndTest, FinishedFiresOnceAtTheFirstCheckAfterTheEnd) {
  StarterFixture f;
  f.Start();
  const platform::ProcessHandle child = f.launcher.last_child();
  // With 1700 ms the checks at 500, 1000 and 1500 pass here while the child still runs, and none
  // may report an end.
  f.h.Advance(GetParam().ends_after_ms);
  EXPECT_TRUE(f.finished_at.empty());
  f.launcher.EndChild(child);
  f.h.Advance(5000);
  // Comparing the whole list proves both the time and that the event came once, although ten more
  // check intervals have gone by.
  EXPECT_EQ(f.finished_at, (std::vector<std::int64_t>{GetParam().finished_at_ms}));
  EXPECT_FALSE(f.starter.watching());
  // Watching stops with the event: no more questions about the child.
  const size_t polls = f.launcher.polls.size();
  // The check that finds the end counts too: a finish at 2000 ms means 2000 / 500 = 4 polls.
  EXPECT_EQ(polls, static_cast<size_t>(GetParam().finished_at_ms / 500));
  f.h.Advance(5000);
  EXPECT_EQ(f.launcher.polls.size(), polls);
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramStarterEndTest,
                         ::testing::Values(EndCase{0, 500}, EndCase{1, 500}, EndCase{499, 500},
                                           EndCase{501, 1000}, EndCase{1700, 2000}));

TEST(ProgramStarterTest, RunningChildIsAskedEveryHalfSecond) {
  StarterFixture f;
  f.Start();
  f.h.Advance(2600);
  // Checks fall at 500, 1000, 1500, 2000 and 2500 ms, so 2600 ms gives five polls, all about the
  // same child.
  EXPECT_EQ(f.launcher.polls, (std::vector<platform::ProcessHandle>(5, f.launcher.last_child())));
  EXPECT_TRUE(f.finished_at.empty());
}

TEST(ProgramStarterTest, StartWithoutAChildToWatchFinishesAtTheFirstCheck) {
  StarterFixture f;
  // The launch succeeds but yields nothing to poll. The end is still reported by the first check
  // at 500 ms and not from inside Start.
  f.launcher.starts_give_no_handle = true;
  f.Start();
  EXPECT_EQ(f.events, (std::vector<std::string>{"after start"}));
  f.h.Advance(3000);
  EXPECT_EQ(f.finished_at, (std::vector<std::int64_t>{500}));
}

TEST(ProgramStarterTest, ChildTheSystemCanNoLongerTellAboutCountsAsFinished) {
  StarterFixture f;
  f.Start();
  // The child is lost between the checks at 1000 and 1500 ms, so the finish is due at 1500.
  f.h.Advance(1200);
  f.launcher.LoseChild(f.launcher.last_child());
  f.h.Advance(3000);
  EXPECT_EQ(f.finished_at, (std::vector<std::int64_t>{1500}));
}

TEST(ProgramStarterTest, SecondStartWhileWatchingDoesNothing) {
  StarterFixture f;
  f.Start();
  f.events.clear();
  f.program = "/srv/pkg/skrif/skrif.exe";
  // The refusal returns false like a failed start, but without the error event, so a caller cannot
  // count on a callback after every false.
  EXPECT_FALSE(f.Start());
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
  // This replaces the fixture's own callback, so finishes are counted here and do not reach the
  // event log.
  f.starter.on_ended = [&] {
    if (++finishes == 1) {
      // Start refuses while a child is watched, so true here means the watch was already over when
      // the event fired.
      EXPECT_TRUE(f.Start());
    }
  };
  f.Start();
  f.launcher.EndChild(f.launcher.last_child());
  f.h.Advance(500);
  ASSERT_EQ(f.launcher.starts.size(), 2u);
  EXPECT_TRUE(f.starter.watching());
  // The second child began at 500 ms and still runs at the checks of 1000 and 1500, so the count
  // stays at one.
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
  starter->on_ended = [&] { finished = true; };
  starter->Start("/bin/true");
  // One check has taken place at 500 ms, so the starter is destroyed in the middle of a running
  // watch.
  h.Advance(600);
  starter.reset();
  const size_t polls = launcher.polls.size();
  launcher.EndChild(launcher.last_child());
  // A check left behind in the application would run during this time and reach the destroyed
  // starter.
  h.Advance(2000);
  EXPECT_EQ(launcher.polls.size(), polls);
  EXPECT_FALSE(finished);
}

// A package laid out with letter cases of its own, removed at the end.
class CasedPackage {
 public:
  CasedPackage() {
    std::random_device seed;
    // The random number keeps test runs at the same moment out of each other's folders.
    root_ = fs::temp_directory_path() / ("vonkel-starter-" + std::to_string(seed()));
    fs::create_directories(root_ / "Denke");
    std::ofstream(root_ / "Denke" / "LetterAssos.EXE") << "program";
  }
  ~CasedPackage() {
    // The overload with an error code is used because an exception leaving a destructor would end
    // the whole test program.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  // Ends with a separator, so callers append a name directly.
  std::string folder() const { return root_.string() + platform::kPathSeparator; }

 private:
  fs::path root_;
};

TEST(ProgramStarterTest, ProgramAndWorkingFolderAreFoundWhateverTheirLetterCase) {
  CasedPackage package;
  StarterFixture f;
  // Both the folder and the file differ in case from what is on disk, so each part of the path has
  // to be matched.
  f.program = package.folder() + "denke/letterassos.exe";
  f.working_folder = package.folder() + "DENKE";
  f.Start();
  ASSERT_EQ(f.launcher.starts.size(), 1u);
  using testing::AsTheFileSystemCompares;
  EXPECT_EQ(AsTheFileSystemCompares(f.launcher.starts[0].path),
            AsTheFileSystemCompares(package.folder() + "Denke/LetterAssos.EXE"));
  EXPECT_EQ(AsTheFileSystemCompares(f.launcher.starts[0].working_folder),
            AsTheFileSystemCompares(package.folder() + "Denke"));
}

TEST(ProgramStarterTest, RelativeProgramNamesAFileInThisProgramsFolder) {
  StarterFixture f;
  f.program = "report/report.exe";
  // A working folder other than the current one shows that it plays no part in resolving the
  // relative program name.
  f.working_folder = "/tmp";
  f.Start();
  ASSERT_EQ(f.launcher.starts.size(), 1u);
  EXPECT_EQ(f.launcher.starts[0].path,
            platform::NativeName((fs::current_path() / "report/report.exe").string()));
}

}  // namespace
}  // namespace vonkel::app
