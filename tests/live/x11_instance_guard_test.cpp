// The single-instance lock between processes, and bringing the running copy forward.

#include "platform/x11/x11_instance_guard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "live/support/x_session.h"

namespace vonkel::platform {
namespace {

using live::HexWindowId;
using live::XSession;

// InstanceLockTest starts no X server on this number and still expects a held lock to be refused.
// With a server running there, a holder that shows no window would count as hung, and the refusals
// could turn into grants.
constexpr const char* kProgram = "vonkel";
constexpr const char* kDisplay = ":57";

TEST(InstanceLockPathTest, NamesTheLockAfterProgramAndDisplayInAFolderOfTheUsersOwn) {
  struct Case {
    const char* program;
    const char* display;
    const char* runtime_dir;
    const char* expected;
  };
  // In these rows a colon, slash or space becomes an underscore while dots and dashes stay, and
  // the screen number after the display number is dropped, so ":1.0" and ":1" both give
  // "vonkel-_1.lock". A runtime folder that is null, empty or relative falls back to
  // /tmp/vonkel-1000, with the user id in the name.
  const Case cases[] = {
      {"vonkel", ":0", "/run/user/1000", "/run/user/1000/vonkel-_0.lock"},
      {"vonkel", ":0", "/run/user/1000/", "/run/user/1000/vonkel-_0.lock"},
      // Never a file in a folder every user shares.
      {"vonkel", ":1", nullptr, "/tmp/vonkel-1000/vonkel-_1.lock"},
      {"vonkel", ":1.0", "/run", "/run/vonkel-_1.lock"},
      {"vonkel", ":0", "", "/tmp/vonkel-1000/vonkel-_0.lock"},
      {"vonkel", ":0", "relative/dir", "/tmp/vonkel-1000/vonkel-_0.lock"},
      {"vonkel", "localhost:10.0", "/run", "/run/vonkel-localhost_10.lock"},
      {"vonkel", "host.example:2", "/run", "/run/vonkel-host.example_2.lock"},
      {"vonkel", "/tmp/launch-x/org.x:0", "/run", "/run/vonkel-_tmp_launch-x_org.x_0.lock"},
      {"vonkel", "", "/run", "/run/vonkel-.lock"},
      {"my prog", ":0", "/run", "/run/my_prog-_0.lock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.display) + " in " + (c.runtime_dir ? c.runtime_dir : "(unset)"));
    EXPECT_EQ(InstanceLockPath(c.program, c.display, InstanceLockFolder(c.runtime_dir, 1000)),
              c.expected);
  }
}

// Locks are tried from forked children, so the test process itself holds none. Each child that
// keeps the lock is recorded in holders_, which owns it until TearDown kills and reaps it.
class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/vonkel-lock-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override {
    for (pid_t pid : holders_) {
      kill(pid, SIGKILL);
      // Waiting reaps the child and makes sure it is gone before its folder is removed.
      waitpid(pid, nullptr, 0);
    }
    std::filesystem::remove_all(folder_);
  }

  // Forks a process that takes the lock and reports it over a pipe, then, after an optional
  // exec, stays until killed. Returns its id once it holds the lock.
  pid_t StartHolder(bool exec_after_locking) {
    int report[2];
    // Close-on-exec lets the pipe report twice: one byte says whether the lock was taken, and the
    // end of file that follows says the exec has happened.
    EXPECT_EQ(pipe2(report, O_CLOEXEC), 0);
    pid_t pid = fork();
    if (pid == 0) {
      X11InstanceGuard guard(kDisplay, folder_);
      char taken = guard.AcquireLock(kProgram) ? '1' : '0';
      // The child leaves through _exit throughout, so it does not run the test program's exit
      // handlers or flush output buffers copied by the fork.
      if (write(report[1], &taken, 1) != 1) _exit(2);
      if (exec_after_locking) {
        execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
        _exit(3);
      }
      // The loop keeps guard in scope, so its destructor does not run and the lock is held until
      // the kill. pause returns after a handled signal, hence the repeat.
      for (;;) pause();
    }
    // The parent must drop its own copy of the write end, or the read that waits for end of file
    // would block for good. It also makes the first read return 0 if the child dies before it
    // reports.
    close(report[1]);
    char taken = '?';
    EXPECT_EQ(read(report[0], &taken, 1), 1);
    EXPECT_EQ(taken, '1');
    if (exec_after_locking) {
      // The pipe closes with the exec, so this read returns once the exec has happened.
      char ignored;
      EXPECT_EQ(read(report[0], &ignored, 1), 0);
      // A failed exec closes the pipe too. With WNOHANG, 0 means the child has not exited, whereas
      // its id would mean it has ended.
      EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the holder must run on after its exec";
    }
    close(report[0]);
    holders_.push_back(pid);
    return pid;
  }

  // Whether a fresh process gets the lock now.
  bool AnotherProcessGetsLock() {
    // The answer comes back as the exit status, 0 for taken. The child ends at once, so a lock it
    // did get goes with it and the next call starts from the same state.
    pid_t pid = fork();
    if (pid == 0) {
      X11InstanceGuard guard(kDisplay, folder_);
      _exit(guard.AcquireLock(kProgram) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    // WEXITSTATUS means something only after a normal exit, so that is checked first.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::string folder_;
  std::vector<pid_t> holders_;
};

TEST_F(InstanceLockTest, SecondCopyIsRefusedUntilTheFirstIsKilled) {
  pid_t first = StartHolder(false);
  EXPECT_TRUE(std::filesystem::exists(InstanceLockPath(kProgram, kDisplay, folder_)));
  EXPECT_FALSE(AnotherProcessGetsLock());
  EXPECT_FALSE(AnotherProcessGetsLock()) << "a refusal must not disturb the holder";

  kill(first, SIGKILL);
  // Without this wait the next attempt could run before the killed holder has let go of the lock.
  waitpid(first, nullptr, 0);
  // The child is already reaped and its number may be reused, so TearDown must not signal it
  // again.
  holders_.clear();
  EXPECT_TRUE(AnotherProcessGetsLock());
}

TEST_F(InstanceLockTest, TheHolderNamesItselfOverALongerNumberLeftBefore) {
  const std::string path = InstanceLockPath(kProgram, kDisplay, folder_);
  // The old text is longer than any Linux process id. A holder 12345 that wrote over it without
  // cutting the file would leave "12345\n4999\n". The unnamed stream closes at the end of this
  // statement, so the text is in the file before the holder starts.
  std::ofstream(path) << "4194304999\n";
  const pid_t holder = StartHolder(false);
  std::ifstream lock(path);
  const std::string text((std::istreambuf_iterator<char>(lock)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, std::to_string(holder) + "\n");
}

TEST_F(InstanceLockTest, ProgramsStartedByTheHolderDoNotKeepTheLock) {
  // The holder turns into sleep, keeping its process id and every descriptor not marked
  // close-on-exec. The lock is free afterwards only if its descriptor was closed by the exec.
  StartHolder(true);
  EXPECT_TRUE(AnotherProcessGetsLock());
}

// Another user's process holds whatever it can in the shared temporary folder.
TEST(InstanceLockOfAnotherUserTest, NeverKeepsTheMenuFromStarting) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  constexpr uid_t kNobody = 65534;
  constexpr uid_t kPupil = 64999;  // not in use: only numbers matter here
  const std::string theirs = "/tmp/vonkel-" + std::to_string(kPupil);
  // This is the name InstanceLockPath builds for display :57, but placed straight in /tmp.
  const std::string shared_lock = "/tmp/" + std::string(kProgram) + "-_57.lock";
  // Leftovers of an interrupted run would belong to other users and change what the children meet.
  std::filesystem::remove_all(theirs);
  std::filesystem::remove(shared_lock);
  struct Case {
    const char* name;
    bool folder_made_by_other_user;
  };
  // The squatter goes for the shared lock file in both rounds; the second adds the folder.
  for (const Case& c : {Case{"the old shared lock file is held", false},
                        Case{"the user's folder was made first by another user", true}}) {
    SCOPED_TRACE(c.name);
    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    const pid_t squatter = fork();
    if (squatter == 0) {
      // Another user: takes the lock where the menu once looked without XDG_RUNTIME_DIR, and
      // makes the pupil's own folder before the pupil does.
      if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
      // The descriptor stays open while the process pauses, so a lock taken here lasts until the
      // kill.
      int fd = open(shared_lock.c_str(), O_RDWR | O_CREAT, 0666);
      if (fd >= 0) flock(fd, LOCK_EX | LOCK_NB);
      if (c.folder_made_by_other_user) mkdir(theirs.c_str(), 0777);
      // Reported after the lock and the folder have been tried, so the pupil does not race with
      // them.
      if (write(report[1], "1", 1) != 1) _exit(3);
      for (;;) pause();
    }
    close(report[1]);
    char ready = 0;
    ASSERT_EQ(read(report[0], &ready, 1), 1);
    close(report[0]);

    const pid_t pupil = fork();
    if (pupil == 0) {
      unsetenv("XDG_RUNTIME_DIR");
      // The group goes first, because after setuid the process no longer has the right to change
      // it.
      if (setgid(kPupil) != 0 || setuid(kPupil) != 0) _exit(2);
      // Given no folder, unlike in the tests above, the guard has to find one itself, and with
      // XDG_RUNTIME_DIR unset that is the fallback under /tmp.
      X11InstanceGuard guard(kDisplay);
      _exit(guard.AcquireLock(kProgram) ? 0 : 1);
    }
    int status = 0;
    waitpid(pupil, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the menu may start";
    kill(squatter, SIGKILL);
    waitpid(squatter, nullptr, 0);
    std::filesystem::remove_all(theirs);
  }
  std::filesystem::remove(shared_lock);
}

// openbox with two small windows that the guard must tell apart by title.
class BringForwardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string missing =
        XSession::MissingPrograms({"Xvfb", "openbox", "xlogo", "xprop", "xdotool"});
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
    session_ = std::make_unique<XSession>(live::XSessionOptions{.window_manager = true});
    ASSERT_TRUE(session_->running()) << session_->error();
  }

  // Returns 0 if no window with the title turns up in time. A failed EXPECT does not stop the
  // test, so callers must check for 0 before using the id.
  unsigned long StartWindow(const std::string& title) {
    session_->Start({"xlogo", "-title", title, "-geometry", "120x120"});
    std::optional<unsigned long> window;
    EXPECT_TRUE(XSession::WaitUntil([&] {
      window = session_->ClientTitled(title);
      return window.has_value();
    }));
    return window.value_or(0);
  }

  void Minimise(unsigned long window) {
    EXPECT_EQ(session_->Run({"xdotool", "windowminimize", HexWindowId(window)}).exit_code, 0);
    // The window manager acts on its own time. Without this wait, RestoredAndActive could pass on
    // a window that had not been minimised yet.
    EXPECT_TRUE(XSession::WaitUntil([&] { return Iconic(window); }));
  }

  bool Iconic(unsigned long window) {
    return session_->Property(window, "WM_STATE").find("window state: Iconic") != std::string::npos;
  }

  // Asks for three signs together: the ICCCM state is Normal, the hidden flag is gone, and the
  // root window names this window as the active one.
  bool RestoredAndActive(unsigned long window) {
    return session_->Property(window, "WM_STATE").find("window state: Normal") !=
               std::string::npos &&
           session_->Property(window, "_NET_WM_STATE").find("_NET_WM_STATE_HIDDEN") ==
               std::string::npos &&
           session_->Run({"xprop", "-root", "_NET_ACTIVE_WINDOW"})
                   .output.find(HexWindowId(window)) != std::string::npos;
  }

  std::unique_ptr<XSession> session_;
};

TEST_F(BringForwardTest, RestoresTheIconifiedWindowWithThatTitleOnly) {
  struct Case {
    const char* name;
    const char* wm_name;
    const char* utf8_name;  // set as _NET_WM_NAME when not null
    const char* wanted;
    const char* other;
  };
  // Windows of the first round stay open during the second, so the titles differ between rounds; a
  // repeated "Other 1" could make StartWindow return the old window.
  const Case cases[] = {
      {"title only in WM_NAME", "Vonkel Gr 0-1", nullptr, "Vonkel Gr 0-1", "Other 1"},
      {"UTF-8 _NET_WM_NAME wins over WM_NAME", "xlogo", "Vonkel \xC3\xABn 0-1",
       "Vonkel \xC3\xABn 0-1", "Other 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned long wanted = StartWindow(c.wm_name);
    unsigned long other = StartWindow(c.other);
    ASSERT_NE(wanted, 0u);
    ASSERT_NE(other, 0u);
    // The window is looked up by its WM_NAME first, and gets the second name only once its id is
    // known.
    if (c.utf8_name != nullptr) {
      ASSERT_EQ(session_
                    ->Run({"xprop", "-id", HexWindowId(wanted), "-f", "_NET_WM_NAME", "8u", "-set",
                           "_NET_WM_NAME", c.utf8_name})
                    .exit_code,
                0);
    }
    Minimise(wanted);
    Minimise(other);

    // A title that matches nothing must bring nothing forward; a wrongly restored second window
    // would show up in the last check below.
    X11InstanceGuard(session_->display()).BringForward("No such window");
    X11InstanceGuard(session_->display()).BringForward(c.wanted);
    EXPECT_TRUE(XSession::WaitUntil([&] { return RestoredAndActive(wanted); }));
    EXPECT_TRUE(Iconic(other)) << "only the window with that title comes forward";
  }
}

}  // namespace
}  // namespace vonkel::platform

// Xlib last: its macros (None, Bool, Status) would break the test framework's headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vonkel::platform {
namespace {

// A copy left hanging on a dead share holds the lock with no window left: a new start goes on.
class InstanceLockWithoutWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = XSession::MissingPrograms({"Xvfb"});
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
    session_ = std::make_unique<XSession>();
    char folder[] = "/tmp/vonkel-lock-window-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override {
    // The check matters when SetUp skipped or no holder was started: kill with -1 would signal
    // every process this user may signal.
    if (holder_ > 0) {
      kill(holder_, SIGKILL);
      waitpid(holder_, nullptr, 0);
    }
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  // Where the holder's window naming its process lies, if it shows one.
  enum class HolderWindow {
    kNone,
    kTopLevel,
    // Inside a frame and a wrapper, as kwin keeps its clients, and listed as a managed client.
    kTwoLevelsDownAndListed,
  };

  // A process that takes the lock and shows a window naming its process as asked.
  void StartHolder(HolderWindow where) {
    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    holder_ = fork();
    if (holder_ == 0) {
      X11InstanceGuard guard(session_->display(), folder_);
      char taken = guard.AcquireLock("vonkel") ? '1' : '0';
      // The connection is opened after the fork, so it belongs to this child alone. It is not
      // closed, because the server destroys a client's windows when its connection ends.
      Display* display = XOpenDisplay(session_->display().c_str());
      if (where != HolderWindow::kNone && display != nullptr) {
        Window parent = DefaultRootWindow(display);
        if (where == HolderWindow::kTwoLevelsDownAndListed) {
          // The first pass makes the frame on the root and the second the wrapper inside it, so
          // the window lands three levels below the root, where a look at the root's direct
          // children misses it.
          for (int level = 0; level < 2; ++level) {
            parent = XCreateSimpleWindow(display, parent, 0, 0, 10, 10, 0, 0, 0);
            XMapWindow(display, parent);
          }
        }
        Window window = XCreateSimpleWindow(display, parent, 0, 0, 10, 10, 0, 0, 0);
        if (where == HolderWindow::kTwoLevelsDownAndListed) {
          XChangeProperty(display, DefaultRootWindow(display),
                          XInternAtom(display, "_NET_CLIENT_LIST", False), XA_WINDOW, 32,
                          PropModeReplace, reinterpret_cast<const unsigned char*>(&window), 1);
        }
        // Xlib reads format 32 data as an array of long, even where long has 64 bits. Passing the
        // address of a pid_t would make it read past the variable.
        const long process = getpid();
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(&process), 1);
        XMapWindow(display, window);
        // Waits until the server has handled the requests, so the window and its properties exist
        // before the parent hears from this child.
        XSync(display, False);
      }
      if (write(report[1], &taken, 1) != 1) _exit(2);
      for (;;) pause();
    }
    close(report[1]);
    char taken = '?';
    EXPECT_EQ(read(report[0], &taken, 1), 1);
    EXPECT_EQ(taken, '1');
    close(report[0]);
  }

  bool AnotherProcessGetsLock() {
    pid_t pid = fork();
    if (pid == 0) {
      X11InstanceGuard guard(session_->display(), folder_);
      _exit(guard.AcquireLock("vonkel") ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::unique_ptr<XSession> session_;
  std::string folder_;
  pid_t holder_ = -1;
};

TEST_F(InstanceLockWithoutWindowTest, AHolderWithoutAWindowDoesNotKeepANewStartOut) {
  // The lock is held just as in InstanceLockTest, but here a server can be asked, and it knows no
  // window of the holder.
  StartHolder(HolderWindow::kNone);
  EXPECT_TRUE(AnotherProcessGetsLock());
}

TEST_F(InstanceLockWithoutWindowTest, AHolderShowingItsWindowStillKeepsTheSecondCopyOut) {
  // The window has no title, so its process id is what ties it to the holder.
  StartHolder(HolderWindow::kTopLevel);
  EXPECT_FALSE(AnotherProcessGetsLock());
}

TEST_F(InstanceLockWithoutWindowTest, AHolderWhoseWindowIsDeepInAFrameStillKeepsTheSecondCopyOut) {
  StartHolder(HolderWindow::kTwoLevelsDownAndListed);
  EXPECT_FALSE(AnotherProcessGetsLock());
}

}  // namespace
}  // namespace vonkel::platform
