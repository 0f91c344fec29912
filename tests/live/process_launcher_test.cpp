// Real child processes: what they receive, how failures to start are reported, what they
// inherit, and that none is ever left as a zombie.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program_starter.h"
#include "learner/student_database.h"
#include "live/support/x_session.h"
#include "platform/posix/posix_process_launcher.h"
#include "platform/posix/posix_system_info.h"
#include "support/headless_app.h"
#include "support/scoped_environment.h"

namespace vonkel::platform {
namespace {

namespace fs = std::filesystem;
using live::CommandResult;
using live::XSession;

// The build supplies both folders as macros, so these paths point into the build tree and the
// source tree and do not depend on the folder the tests are run from.
const std::string kStandin = std::string(VONKEL_BINARY_DIR) + "/tools/standin/vonkel-standin";
const std::string kInstallScript =
    std::string(VONKEL_SOURCE_DIR) + "/tools/standin/install-standins.sh";

using testing::ScopedEnvironment;

// A fresh folder with a lower-case name (the register's location is read lower-cased).
class TempFolder {
 public:
  // The random number keeps runs that share the temporary folder apart.
  TempFolder() {
    std::random_device seed;
    path_ = fs::temp_directory_path() / ("vonkel-launcher-" + std::to_string(seed()));
    fs::create_directories(path_);
  }
  // The error_code overload reports failure instead of throwing; an exception leaving a destructor
  // would end the whole test program.
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy would share the path, and whichever object went first would delete the folder under the
  // other.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // The trailing slash is part of the contract: callers append file names directly, as in folder()
  // + "plain.txt".
  std::string folder() const { return path_.string() + "/"; }

 private:
  fs::path path_;
};

// The state letter of /proc/<pid>/stat ('R', 'S', 'Z', ...), or 0 when there is no such process.
char StateOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return 0;
  // The program name stands in parentheses and may itself hold spaces or parentheses, so the last
  // ')' is the only reliable landmark. In "42 (a) b) S 7" the state is the character two places
  // after it, 'S'.
  const size_t name_end = text.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= text.size()) return 0;
  return text[name_end + 2];
}

// Gives 0 when the process is gone. From "42 (sleep) S 7 ..." the text after the name is "S 7
// ..."; the state is read only to get past it, and the parent is 7.
pid_t ParentOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return 0;
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  char state = 0;
  pid_t parent = 0;
  rest >> state >> parent;
  return parent;
}

// This process's children that have ended and wait to be reaped.
std::vector<pid_t> ZombieChildren() {
  std::vector<pid_t> zombies;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // /proc also holds entries such as "self" and "meminfo"; skipping them keeps std::stoi from
    // throwing.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    // A process may vanish between the listing and these reads. Both helpers then give 0, which
    // matches neither condition, so it is simply left out.
    if (ParentOf(pid) == getpid() && StateOf(pid) == 'Z') zombies.push_back(pid);
  }
  return zombies;
}

// Only looks at /proc and never waits on the child, so the zombie is still there afterwards. That
// lets a test prove that the next Poll or Start did the reaping. A child already reaped has state
// 0 and would not satisfy this.
bool BecomesZombie(pid_t pid) {
  return XSession::WaitUntil([pid] { return StateOf(pid) == 'Z'; });
}

std::vector<std::string> LinesOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

std::string SystemText(int error) {
  return std::strerror(error);
}

// Passes every call to the real launcher and keeps what Start answered.
class WatchedLauncher : public ProcessLauncher {
 public:
  StartResult Start(const std::string& path, const std::vector<std::string>& arguments,
                    const std::string& working_folder) override {
    // The kept copy is how a test learns the child's process number, since the starter itself
    // answers only true or false.
    results.push_back(real.Start(path, arguments, working_folder));
    return results.back();
  }
  ProcessState Poll(ProcessHandle handle) override { return real.Poll(handle); }

  PosixProcessLauncher real;
  std::vector<StartResult> results;
};

// The stand-in installed in a package folder; it ends at once (no display) and logs its
// arguments; the register lives in the same folder.
class StarterWithStandinTest : public ::testing::Test {
 protected:
  StarterWithStandinTest()
      : log_("VONKEL_STANDIN_LOG", (folder_.folder() + "arguments.log").c_str()),
        seconds_("VONKEL_STANDIN_SECONDS", "0"),
        display_("DISPLAY", nullptr),
        video_driver_("SDL_VIDEODRIVER", "x11"),
        profile_("ALLUSERSPROFILE", folder_.folder().c_str()) {
    InstallSystemInfo(std::make_shared<PosixSystemInfo>());
    // All three callbacks write to one list, so a comparison with it checks the order of events
    // and the absence of others, not just that each one came.
    starter_.on_started = [this] { events_.push_back("after start"); };
    starter_.on_start_failed = [this](const std::string& error) {
      events_.push_back("error: " + error);
    };
    starter_.on_ended = [this] {
      events_.push_back("finished");
      finished_at_.push_back(h_.now());
    };
  }

  // The package is laid out once for all tests here; each test has its own log and register.
  static void SetUpTestSuite() {
    // Held by pointer so that the folder is made and removed at the suite's start and end rather
    // than with the program's static objects.
    package_folder_ = new TempFolder;
    fs::create_directory(package());
    const std::string command =
        kInstallScript + " " + package() + " " + kStandin + " --symlink >/dev/null";
    // The script's outcome is only remembered here; SetUp asserts it, so each test fails with a
    // message instead of running against a half-made package.
    installed_ = std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    delete package_folder_;
    package_folder_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kStandin)) << kStandin;
    ASSERT_TRUE(installed_) << kInstallScript << " failed";
  }

  static std::string package() { return package_folder_->folder() + "pkg/"; }
  std::vector<std::string> LoggedArguments() const {
    return LinesOf(folder_.folder() + "arguments.log");
  }

  // Starts the program and plays the starter's checks until it reports the end.
  void RunToTheEnd(const std::string& program, const std::vector<std::string>& arguments) {
    // Two clocks are at work: the child lives in real time, the starter's checks in the headless
    // app's time. The "after start" event must already be there when Start returns, before that
    // time has moved.
    ASSERT_TRUE(starter_.Start(program, arguments));
    ASSERT_EQ(events_, (std::vector<std::string>{"after start"}));
    ASSERT_EQ(launcher_.results.size(), 1u);
    const pid_t child = static_cast<pid_t>(launcher_.results[0].handle);
    // Without this wait the check could find the child still running, and the end would be
    // reported later than 500 or not at all.
    ASSERT_TRUE(BecomesZombie(child));
    h_.Advance(500);
    EXPECT_EQ(events_, (std::vector<std::string>{"after start", "finished"}));
    // The time is compared exactly: the child had ended before the clock moved, so its end must be
    // reported at 500.
    EXPECT_EQ(finished_at_, (std::vector<std::int64_t>{500}));
    EXPECT_EQ(StateOf(child), 0) << "the child was not reaped";
  }

  static inline TempFolder* package_folder_ = nullptr;
  static inline bool installed_ = false;
  // Members are built in this order and destroyed in reverse: the folder must exist before the
  // variables that hold its path, and the launcher must outlive the starter that refers to it.
  TempFolder folder_;
  ScopedEnvironment log_, seconds_, display_, video_driver_, profile_;
  testing::HeadlessApp h_;
  WatchedLauncher launcher_;
  app::ProgramStarter starter_{h_.app, launcher_};
  std::vector<std::string> events_;
  std::vector<std::int64_t> finished_at_;
};

TEST_F(StarterWithStandinTest, ActivityReceivesItsCommandLineByteForByte) {
  // The program is asked for in mixed case, while the log shows the lower-case path under which it
  // is installed. Each logged run begins with "---" and the program's path, followed by its
  // arguments.
  RunToTheEnd(package() + "DENKE/LetterAssos.EXE", app::ActivityArguments(package(), "anna"));
  EXPECT_EQ(LoggedArguments(),
            (std::vector<std::string>{"---", package() + "denke/letterassos.exe",
                                      "*" + package() + "#", "*anna#", "*#", "*#", "*TRUE#"}));
  // The stand-in counted one result for the learner.
  EXPECT_NE(learner::FindStudent("anna", "", ""), learner::kNoStudentNumber);
}

TEST_F(StarterWithStandinTest, ReportReceivesItsCommandLineByteForByte) {
  // Here each field only ends in a star, with no opening mark, and the language 'E' arrives as
  // "ENG*".
  RunToTheEnd(package() + "report/report.exe", app::ReportArguments(package(), "anna", 'E'));
  EXPECT_EQ(LoggedArguments(),
            (std::vector<std::string>{"---", package() + "report/report.exe", package() + "*",
                                      "anna*", "*", "*", "TRUE*", "ENG*"}));
  // Unlike an activity, the report leaves no entry for the learner in the register.
  EXPECT_EQ(learner::FindStudent("anna", "", ""), learner::kNoStudentNumber);
}

TEST_F(StarterWithStandinTest, ReportWithoutLearnerOrLanguage) {
  // An empty name and a '\0' language still send their fields as a bare "*", so the number of
  // arguments stays at six and the later ones keep their places.
  RunToTheEnd(package() + "report/report.exe", app::ReportArguments(package(), "", '\0'));
  EXPECT_EQ(LoggedArguments(),
            (std::vector<std::string>{"---", package() + "report/report.exe", package() + "*", "*",
                                      "*", "*", "TRUE*", "*"}));
}

TEST_F(StarterWithStandinTest, NameWithAQuotationMarkArrivesAsTheRuntimeSplitsIt) {
  // The lone quotation mark opens a quoted stretch that is never closed. In *an"na# *# *# *TRUE#
  // the mark itself disappears and the spaces after it no longer separate, so four arguments
  // arrive as one. The package folder comes before the mark and is untouched.
  RunToTheEnd(package() + "writing/writing.exe", app::ActivityArguments(package(), "an\"na"));
  EXPECT_EQ(LoggedArguments(),
            (std::vector<std::string>{"---", package() + "writing/writing.exe",
                                      "*" + package() + "#", "*anna# *# *# *TRUE#"}));
}

TEST_F(StarterWithStandinTest, InstallsEveryProgramOfBothLanguagesAndTheReport) {
  for (const char* program :
       {"denke/letterassos.exe", "thinking/letterassoc.exe", "skrif/skrif.exe",
        "writing/writing.exe", "geheue/geheuespel.exe", "memory/memory.exe",
        "inkleurboek/inkleurboek.exe", "colouringbook/colourbook.exe", "wiskunde/wiskunde.exe",
        "math/math.exe", "lees/lees.exe", "reading/reading.exe", "report/report.exe"}) {
    // access follows symbolic links, so a link whose target is missing fails here as well.
    EXPECT_EQ(access((package() + program).c_str(), X_OK), 0) << program;
  }
}

TEST_F(StarterWithStandinTest, MissingProgramFiresOnlyErrorWithTheSystemsText) {
  // The folder lees is part of the package, so only the file itself is missing.
  EXPECT_FALSE(starter_.Start(package() + "lees/nothere.exe"));
  // Time is moved on after the failure so that a check wrongly left scheduled would show itself as
  // an extra event.
  h_.Advance(2000);
  EXPECT_EQ(events_, (std::vector<std::string>{"error: " + SystemText(ENOENT)}));
  EXPECT_TRUE(LoggedArguments().empty());
}

TEST_F(StarterWithStandinTest, ProgramWithoutExecutePermissionFiresError) {
  const std::string program = folder_.folder() + "math.exe";
  fs::copy_file(kStandin, program);
  fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(starter_.Start(program));
  h_.Advance(2000);
  EXPECT_EQ(events_, (std::vector<std::string>{"error: " + SystemText(EACCES)}));
}

// One row of the table below; name becomes the end of the test's name, so it may hold only
// letters, digits and underscores.
struct FailureCase {
  const char* name;
  const char* program;  // relative to a scratch folder; "-" for a real program
  const char* working_folder;
  int error;
};

class LauncherFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LauncherFailureTest, StartReportsTheSystemsReason) {
  TempFolder scratch;
  // The unnamed stream closes the file at the end of the statement. A file still open for writing
  // could not be executed and would fail with ETXTBSY instead of the expected error.
  std::ofstream(scratch.folder() + "plain.txt") << "not a program\n";
  std::ofstream(scratch.folder() + "garbage") << "not a program either\n";
  // The file may be executed but has neither a program header nor a "#!" line. The system answers
  // ENOEXEC, and a launcher that handed such files to a shell would fail this case.
  fs::permissions(scratch.folder() + "garbage", fs::perms::owner_all);
  fs::create_directory(scratch.folder() + "folder");

  const FailureCase& c = GetParam();
  // The working-folder cases use a program that surely starts, so the error can only come from the
  // folder.
  const std::string program =
      std::string(c.program) == "-" ? std::string("/bin/true") : scratch.folder() + c.program;
  // An empty entry must stay empty; joined to the scratch path it would name the scratch folder
  // instead of asking for none.
  const std::string working_folder =
      *c.working_folder == '\0' ? std::string() : scratch.folder() + c.working_folder;
  PosixProcessLauncher launcher;
  const StartResult result = launcher.Start(program, {"x"}, working_folder);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.handle, kNoProcess);
  EXPECT_EQ(result.error, SystemText(c.error));
  // A start may fail only after a child process has been made; that child must be gone too by the
  // time Start returns.
  EXPECT_TRUE(ZombieChildren().empty());
}

// A folder has execute bits, yet running one is refused with EACCES, the same error as for a file
// without them. plain.txt serves twice: as a program without permission and as a working folder
// that is no folder.
INSTANTIATE_TEST_SUITE_P(
    Table, LauncherFailureTest,
    ::testing::Values(FailureCase{"MissingFile", "nothere", "", ENOENT},
                      FailureCase{"MissingFolderOnTheWay", "nofolder/program", "", ENOENT},
                      FailureCase{"NoExecutePermission", "plain.txt", "", EACCES},
                      FailureCase{"AFolder", "folder", "", EACCES},
                      FailureCase{"NotAProgram", "garbage", "", ENOEXEC},
                      FailureCase{"MissingWorkingFolder", "-", "nofolder", ENOENT},
                      FailureCase{"WorkingFolderIsAFile", "-", "plain.txt", ENOTDIR}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PosixProcessLauncherTest, ChildThatEndsAtOnceIsReapedByThePollThatSeesIt) {
  PosixProcessLauncher launcher;
  const StartResult result = launcher.Start("/bin/true", {}, "");
  ASSERT_TRUE(result.ok) << result.error;
  const pid_t child = static_cast<pid_t>(result.handle);
  ASSERT_TRUE(BecomesZombie(child));
  EXPECT_EQ(launcher.Poll(result.handle), ProcessState::kEnded);
  EXPECT_EQ(StateOf(child), 0);
  // The process no longer exists, so this second answer must come from what the launcher
  // remembers. A handle it never gave out is kUnknown instead.
  EXPECT_EQ(launcher.Poll(result.handle), ProcessState::kEnded);
  EXPECT_EQ(launcher.Poll(123456789), ProcessState::kUnknown);
}

TEST(PosixProcessLauncherTest, EndedChildrenAreReapedByTheNextStartEvenIfNeverPolled) {
  PosixProcessLauncher launcher;
  const StartResult first = launcher.Start("/bin/true", {}, "");
  ASSERT_TRUE(first.ok);
  // The first child must have ended before the second start; one still running could not be reaped
  // by it.
  ASSERT_TRUE(BecomesZombie(static_cast<pid_t>(first.handle)));
  const StartResult second = launcher.Start("/bin/true", {}, "");
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(StateOf(static_cast<pid_t>(first.handle)), 0);
  ASSERT_TRUE(BecomesZombie(static_cast<pid_t>(second.handle)));
  EXPECT_EQ(launcher.Poll(second.handle), ProcessState::kEnded);
  EXPECT_TRUE(ZombieChildren().empty());
}

TEST(PosixProcessLauncherTest, RunningChildIsReportedRunning) {
  PosixProcessLauncher launcher;
  const StartResult result = launcher.Start("/bin/sleep", {"30"}, "");
  ASSERT_TRUE(result.ok) << result.error;
  const pid_t child = static_cast<pid_t>(result.handle);
  EXPECT_EQ(launcher.Poll(result.handle), ProcessState::kRunning);
  // The number cannot have passed to another process: until it is reaped, an ended child keeps it.
  // The signal takes effect in its own time, hence the wait before the next Poll.
  kill(child, SIGKILL);
  ASSERT_TRUE(BecomesZombie(child));
  EXPECT_EQ(launcher.Poll(result.handle), ProcessState::kEnded);
  EXPECT_EQ(StateOf(child), 0);
}

TEST(PosixProcessLauncherTest, ChildStillRunningWhenTheLauncherGoesIsReapedAfterwards) {
  pid_t child = 0;
  {
    PosixProcessLauncher launcher;
    // Long enough for the child to outlive the launcher's scope, and short enough to end while the
    // test waits.
    const StartResult result = launcher.Start("/bin/sleep", {"0.3"}, "");
    ASSERT_TRUE(result.ok) << result.error;
    child = static_cast<pid_t>(result.handle);
  }
  // Waits for state 0, not 'Z': the child must be reaped although the launcher that started it is
  // gone and nobody polls.
  EXPECT_TRUE(XSession::WaitUntil([child] { return StateOf(child) == 0; }))
      << "state " << StateOf(child);
  EXPECT_TRUE(ZombieChildren().empty());
}

// A child of a launcher that sees /proc/<pid>/<what> of a running child.
class RunningChild {
 public:
  // A constructor cannot use ASSERT, so a failed start is only stored; tests check result().ok
  // before asking for anything under /proc.
  explicit RunningChild(const std::string& working_folder = "") {
    result_ = launcher_.Start("/bin/sleep", {"30"}, working_folder);
  }
  ~RunningChild() {
    // After a failed start there is no process to end, and kill takes zero and negative numbers to
    // mean whole groups of processes.
    if (!result_.ok) return;
    kill(pid(), SIGKILL);
    // Polling until the end also reaps the child, so it does not count as a zombie in a later
    // test. The launcher is a member and still exists while this body runs.
    XSession::WaitUntil([this] { return launcher_.Poll(result_.handle) == ProcessState::kEnded; });
  }
  const StartResult& result() const { return result_; }
  pid_t pid() const { return static_cast<pid_t>(result_.handle); }
  std::string Proc(const std::string& what) const {
    return "/proc/" + std::to_string(pid()) + "/" + what;
  }
  // The value of a "Name:\tvalue" line of /proc/<pid>/status.
  std::string Status(const std::string& name) const {
    std::ifstream status(Proc("status"));
    for (std::string line; std::getline(status, line);) {
      // The colon keeps "Cpus_allowed" from matching "Cpus_allowed_list". For "SigBlk:\t00" the
      // search for the value starts at 7, just after the colon, and finds it at 8.
      if (line.starts_with(name + ":"))
        return line.substr(line.find_first_not_of(" \t", name.size() + 1));
    }
    return {};
  }

 private:
  PosixProcessLauncher launcher_;
  StartResult result_;
};

TEST(PosixProcessLauncherTest, ChildInheritsOnlyStandardInputOutputAndError) {
  // Descriptors of this program without close-on-exec, as a library might leave them.
  const int file = open("/dev/null", O_RDONLY);
  int pipe_ends[2] = {-1, -1};
  ASSERT_GE(file, 0);
  ASSERT_EQ(pipe(pipe_ends), 0);

  RunningChild child;
  ASSERT_TRUE(child.result().ok) << child.result().error;
  // While the child starts up, its loader opens libraries as descriptor 3 for a moment; an
  // inherited descriptor stays. Look until the child is settled.
  std::vector<int> inherited;
  XSession::WaitUntil(
      [&] {
        // Each look starts afresh, so a descriptor the loader has closed meanwhile is forgotten
        // and only the last look counts.
        inherited.clear();
        for (const auto& entry : fs::directory_iterator(child.Proc("fd"))) {
          const int fd = std::stoi(entry.path().filename().string());
          if (fd >= 3) inherited.push_back(fd);
        }
        return inherited.empty();
      },
      std::chrono::seconds(2));
  // The result of the wait is not checked because this loop does it: an empty list passes, and
  // each descriptor left over is named.
  for (int fd : inherited) EXPECT_LT(fd, 3) << "descriptor " << fd << " leaked into the child";
  close(file);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

TEST(PosixProcessLauncherTest, ChildStartsWithNoSignalBlockedOrIgnored) {
  sigset_t blocked, old_mask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGHUP);
  // Blocked and ignored signals both survive the start of a new program, so this process takes on
  // both states first. Without them the child would have nothing to inherit and the test would
  // prove nothing.
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &old_mask), 0);
  struct sigaction ignore {
  }, old_pipe{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &old_pipe), 0);

  {
    RunningChild child;
    ASSERT_TRUE(child.result().ok) << child.result().error;
    // Signals 1 to 31; glibc's posix_spawn leaves its own real-time signals ignored, and the
    // child's C library takes them over when it needs them.
    const unsigned long long kStandardSignals = 0x7FFFFFFFull;
    EXPECT_EQ(std::stoull(child.Status("SigBlk"), nullptr, 16) & kStandardSignals, 0u);
    EXPECT_EQ(std::stoull(child.Status("SigIgn"), nullptr, 16) & kStandardSignals, 0u);
  }
  // Both settings belong to the test process and would otherwise carry over into the tests that
  // follow.
  sigaction(SIGPIPE, &old_pipe, nullptr);
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
}

TEST(PosixProcessLauncherTest, ChildRunsInTheGivenFolderOrElseInOurs) {
  TempFolder scratch;
  {
    RunningChild child(scratch.folder());
    ASSERT_TRUE(child.result().ok) << child.result().error;
    // The cwd link shows the resolved path, so the expected one is resolved too; the temporary
    // folder may itself be reached through a link.
    EXPECT_EQ(fs::read_symlink(child.Proc("cwd")), fs::canonical(scratch.folder()));
  }
  RunningChild child;
  ASSERT_TRUE(child.result().ok) << child.result().error;
  EXPECT_EQ(fs::read_symlink(child.Proc("cwd")), fs::current_path());
}

// The stand-in on a display: its window, named after what it stands for, ends the program on a
// click or by itself.
class StandinWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = XSession::MissingPrograms({"Xvfb", "openbox", "xdotool"});
    // A skip here also keeps the test body from running, so session_ is never used while it is
    // still null.
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
    session_ = std::make_unique<XSession>(live::XSessionOptions{.window_manager = true});
    ASSERT_TRUE(session_->running()) << session_->error();
    ASSERT_TRUE(fs::exists(kStandin)) << kStandin;
    fs::create_directory(folder_.folder() + "lees");
    program_ = folder_.folder() + "lees/lees.exe";
    fs::create_symlink(kStandin, program_);
    InstallSystemInfo(std::make_shared<PosixSystemInfo>());
  }

  // Writes out by hand the command line an activity receives, since no starter is involved here.
  // Callers check that the number is above zero before they use it.
  pid_t StartStandin() {
    return session_->Start(
        {program_, "*" + folder_.folder() + "#", "*anna#", "*#", "*#", "*TRUE#"});
  }
  std::optional<unsigned long> Window() { return session_->ClientTitled("Stand-in: reading"); }

  TempFolder folder_;
  ScopedEnvironment profile_{"ALLUSERSPROFILE", folder_.folder().c_str()};
  std::unique_ptr<XSession> session_;
  std::string program_;
};

TEST_F(StandinWindowTest, ShowsWhatItStandsForAndEndsOnAClick) {
  // A minute keeps the timer out of the way, so an end soon after the click is the click's doing.
  ScopedEnvironment seconds("VONKEL_STANDIN_SECONDS", "60");
  const pid_t standin = StartStandin();
  ASSERT_GT(standin, 0);
  ASSERT_TRUE(XSession::WaitUntil([&] { return Window().has_value(); }));
  EXPECT_NE(StateOf(standin), 'Z');
  // With --sync, xdotool waits until the pointer has moved, so the click cannot land at its old
  // place. The coordinates count from the window's own corner.
  const CommandResult click =
      session_->Run({"xdotool", "mousemove", "--sync", "--window", live::HexWindowId(*Window()),
                     "200", "200", "click", "1"});
  EXPECT_EQ(click.exit_code, 0);
  EXPECT_TRUE(BecomesZombie(standin));
  // Comes only after the zombie check, so that the program is seen to have ended by itself and not
  // because the session stopped it.
  session_->Stop(standin);
  EXPECT_NE(learner::FindStudent("anna", "", ""), learner::kNoStudentNumber);
}

TEST_F(StandinWindowTest, EndsByItselfAfterTheGivenTime) {
  // No click is sent in this test, so the end has to come from the timer.
  ScopedEnvironment seconds("VONKEL_STANDIN_SECONDS", "1");
  const pid_t standin = StartStandin();
  ASSERT_GT(standin, 0);
  ASSERT_TRUE(XSession::WaitUntil([&] { return Window().has_value(); }));
  EXPECT_TRUE(BecomesZombie(standin));
  session_->Stop(standin);
}

}  // namespace
}  // namespace vonkel::platform
