#include "platform/x11/x11_desktop_guardian.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/private_state_folder.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_desktop_record.h"
#include "platform/x11/x11_error_policy.h"
#include "platform/x11/xrandr_display.h"

namespace vonkel::platform {
namespace {

// What the program tells its watcher, one byte each.
constexpr char kTakenOver = 'A';
constexpr char kModeSwitched = 'M';
constexpr char kEndedNormally = 'E';
// What the watcher tells the program once it has recorded the display.
constexpr char kRecorded = 'R';

// Longest the program waits for the watcher to record the display before changing it.
constexpr int kRecordWaitMs = 5000;

// Longest the watcher may take to put the desktop back, against a server that hangs.
constexpr unsigned kRestoreLimitSeconds = 20;

[[noreturn]] void RunWatcher(int channel, long owner, const std::string& display_name) {
  prctl(PR_SET_NAME, "vonkel-guardian");
  // A terminal's Ctrl+C and hang-up reach the whole process group; the program closes itself
  // on them, and the watcher must stay to see how it went.
  signal(SIGINT, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  int null_fd = open("/dev/null", O_RDWR);
  if (null_fd >= 0) {
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    if (null_fd > STDERR_FILENO) close(null_fd);
  }
  InstallX11ErrorPolicy();
  // Recorded here, while the program starts on: it waits for the word only before it changes
  // anything. Without a display there is nothing to guard.
  DesktopAtStart start;
  {
    XRandrDisplay display(display_name);
    if (!display.connected()) _exit(0);
    start.mode = display.CurrentMode();
    start.values = display.CurrentValues();
  }
  [[maybe_unused]] ssize_t sent = send(channel, &kRecorded, 1, MSG_NOSIGNAL);
  bool took_over = false, switched = false, ended_normally = false;
  for (;;) {
    char news[64];
    const ssize_t count = read(channel, news, sizeof news);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    for (ssize_t i = 0; i < count; ++i) {
      took_over |= news[i] == kTakenOver;
      switched |= news[i] == kModeSwitched;
      ended_normally |= news[i] == kEndedNormally;
    }
  }
  if (!ended_normally && (took_over || switched)) {
    alarm(kRestoreLimitSeconds);
    RestoreDesktopOf(display_name, owner, took_over, switched, start);
    // Put back: the next start need not do it again.
    ForgetRecordOf(display_name, owner, PrivateStateFolder::ForThisUser());
  }
  _exit(0);
}

}  // namespace

void RestoreDesktopOf(const std::string& display_name, long owner, bool took_over,
                      bool switched_mode, const DesktopAtStart& start) {
  if (switched_mode && start.mode) {
    XRandrDisplay display(display_name);
    if (display.CurrentValues() != start.values) display.Apply(*start.mode);
  }
  if (took_over) {
    X11Desktop desktop(display_name);
    desktop.ShowPanelsHiddenBy(owner);
    desktop.RestoreMouseButtons();
  }
}

std::unique_ptr<X11DesktopGuardian> X11DesktopGuardian::Start(const std::string& display_name) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
  const long owner = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    close(ends[0]);
    close(ends[1]);
    return nullptr;
  }
  if (pid == 0) {
    close(ends[0]);
    // Nothing else of the program stays open in the watcher.
    close_range(STDERR_FILENO + 1, static_cast<unsigned>(ends[1]) - 1, 0);
    close_range(static_cast<unsigned>(ends[1]) + 1, ~0U, 0);
    RunWatcher(ends[1], owner, display_name);
  }
  close(ends[1]);
  return std::unique_ptr<X11DesktopGuardian>(new X11DesktopGuardian(ends[0], pid));
}

X11DesktopGuardian::~X11DesktopGuardian() {
  close(channel_);
}

bool X11DesktopGuardian::WatcherHasRecorded() {
  if (!recorded_known_) {
    recorded_known_ = true;
    pollfd channel{channel_, POLLIN, 0};
    int ready = 0;
    do {
      ready = poll(&channel, 1, kRecordWaitMs);
    } while (ready < 0 && errno == EINTR);
    char word = 0;
    // Nothing within the limit, or the watcher gone (no display): the program runs unguarded.
    recorded_ = ready > 0 && recv(channel_, &word, 1, 0) == 1 && word == kRecorded;
  }
  return recorded_;
}

void X11DesktopGuardian::Tell(char news) {
  // A change waits until the watcher knows what to put back.
  if (!WatcherHasRecorded()) return;
  // A watcher that is gone must not take the program along (no SIGPIPE).
  [[maybe_unused]] ssize_t sent = send(channel_, &news, 1, MSG_NOSIGNAL);
}

void X11DesktopGuardian::DesktopTakenOver() {
  if (taken_over_told_) return;
  taken_over_told_ = true;
  Tell(kTakenOver);
}

void X11DesktopGuardian::DisplayModeSwitched() {
  if (switch_told_) return;
  switch_told_ = true;
  Tell(kModeSwitched);
}

void X11DesktopGuardian::EndedNormally() {
  // Nothing told, nothing to put back: the watcher need not be waited for.
  if (!recorded_known_) return;
  Tell(kEndedNormally);
}

}  // namespace vonkel::platform
