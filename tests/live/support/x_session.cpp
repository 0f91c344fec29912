/*
 * Runs a private X server out of a temporary folder, with an optional window manager and panel,
 * and runs other programs against it. The constructor starts the three in that order, because each
 * builds on the one before, and stops at the first failure. Children come from Spawn: Run waits
 * for one and captures its output, while Start records it in children_ so that Stop or the
 * destructor can end it. The window queries call xprop, xwininfo or xmodmap through Run and search
 * the printed text. The destructor ends the clients, then the server, and deletes the folder last.
 */
#include "live/support/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

// POSIX leaves this declaration to the program; ChildEnvironment copies the inherited variables
// from it.
extern char** environ;

namespace vonkel::live {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kFirstDisplay = 90;
// Both ends are tried, which makes 110 candidates from :90 to :199.
constexpr int kLastDisplay = 199;
// Granted afresh to each server attempt, then to openbox and to the panel.
constexpr milliseconds kStartTimeout{10000};
// The time a process has between SIGTERM and SIGKILL.
constexpr milliseconds kStopTimeout{3000};

// A fixed panel configuration, so tint2 neither reads nor writes the user's own.
constexpr const char* kPanelConfig =
    "panel_items = T\n"
    "panel_size = 100% 30\n"
    "panel_position = bottom center horizontal\n"
    "panel_layer = top\n"
    "panel_dock = 0\n"
    "wm_menu = 0\n"
    "autohide = 0\n"
    "strut_policy = follow_size\n";

}  // namespace

// The modelines are what `cvt 1024 768 60` and `cvt 800 600 60` give; no input devices of its
// own (the XTEST devices remain for xdotool).
const char* const kDummyXorgConfig = R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 16384
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 28.0-80.0
  VertRefresh 48.0-75.0
  Modeline "1024x768" 63.50 1024 1072 1176 1328 768 771 775 798 -hsync +vsync
  Modeline "800x600" 38.25 800 832 912 1024 600 603 607 624 -hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1024x768" "800x600"
    Virtual 1024 768
  EndSubSection
EndSection
)";

// The modeline is what `cvt 1600 900 60` gives (56 kHz); 800x600 at 60 Hz needs 38 kHz.
const char* const kDummyXorgConfigWithout800x600 = R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 16384
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 50.0-140.0
  VertRefresh 48.0-75.0
  Modeline "1600x900" 118.25 1600 1696 1856 2112 900 903 908 934 -hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1600x900"
    Virtual 1600 900
  EndSubSection
EndSection
)";

namespace {

// lstat does not follow links, so a dangling symbolic link counts as existing too.
bool PathExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// Moves a descriptor above the standard ones and fd 3, so that duplicating it onto 1 or 3 in a
// child always makes a fresh descriptor (and so clears close-on-exec).
int AboveStandardFds(int fd) {
  if (fd > 3) return fd;
  // Picks the lowest free descriptor from 10 upwards, so 3 may become 10. The old one is closed in
  // any case, and a failure gives -1, which MakePipe checks.
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  close(fd);
  return moved;
}

bool MakePipe(int fds[2]) {
  // Close-on-exec is set as the pipe is made, so a child started by another thread at the same
  // time does not keep an end open across its exec.
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  fds[0] = AboveStandardFds(fds[0]);
  fds[1] = AboveStandardFds(fds[1]);
  return fds[0] >= 0 && fds[1] >= 0;
}

// Waits for `pid` to end until `deadline`; true when it did (and was reaped).
bool ReapBy(pid_t pid, Clock::time_point deadline, int* status) {
  for (;;) {
    pid_t done = waitpid(pid, status, WNOHANG);
    // waitpid gives 0 while the child still runs. ECHILD means there is nothing left to wait for,
    // which counts as ended although `status` is then not filled in.
    if (done == pid || (done < 0 && errno == ECHILD)) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(10));
  }
}

// Ends a child and everything it started (each child leads a process group of its own).
void Terminate(pid_t pid) {
  // A failed fork brings -1 here from StartServer. Negated it would address process 1, and 0 would
  // address the caller's own group.
  if (pid <= 0) return;
  int status = 0;
  // A negative id addresses the whole process group; the single process is the fallback when no
  // such group can be signalled.
  if (kill(-pid, SIGTERM) != 0) kill(pid, SIGTERM);
  if (ReapBy(pid, Clock::now() + kStopTimeout, &status)) {
    kill(-pid, SIGKILL);  // anything of the group that outlived its leader
    return;
  }
  if (kill(-pid, SIGKILL) != 0) kill(pid, SIGKILL);
  // SIGKILL cannot be caught or ignored, so this wait needs no deadline. It also reaps the child,
  // which would otherwise stay a zombie.
  waitpid(pid, &status, 0);
}

// Takes the ids behind the first `#`: `window id # 0x1400003, 0x1600001` gives two. xprop prints
// no `#` for a property that is not set, so the list is then empty.
std::vector<unsigned long> WindowIdsIn(const std::string& text) {
  std::vector<unsigned long> ids;
  std::size_t hash = text.find('#');
  if (hash == std::string::npos) return ids;
  static const std::regex kHexId("0x[0-9a-fA-F]+");
  std::string list = text.substr(hash);
  for (auto it = std::sregex_iterator(list.begin(), list.end(), kHexId);
       it != std::sregex_iterator(); ++it) {
    ids.push_back(std::stoul(it->str(), nullptr, 16));
  }
  return ids;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The program's full path along PATH; the name itself when it is not found (exec then fails).
std::string ProgramPath(const std::string& name) {
  // A name with a slash is taken as a path and not searched for, as a shell does. The search is
  // done here because execve does none of its own.
  if (name.find('/') != std::string::npos) return name;
  const char* path_env = std::getenv("PATH");
  std::stringstream path(path_env != nullptr ? path_env : "/usr/bin:/bin");
  for (std::string folder; std::getline(path, folder, ':');) {
    std::string candidate = folder + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return name;
}

}  // namespace

// Gives the form that xprop, xwininfo and import take as a window id: 20971523 becomes
// `0x1400003`.
std::string HexWindowId(unsigned long window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", window);
  return text;
}

// Also true for a zombie, which has ended but keeps its entry in /proc until its parent reaps it.
bool ProcessEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  // The state letter follows the program name in parentheses. The name may itself contain `)`, so
  // the last one counts: in `42 (a) b) Z 1` the letter two places behind it is Z.
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

std::string XSession::MissingPrograms(const std::vector<std::string>& names) {
  std::string missing;
  for (const std::string& name : names) {
    // ProgramPath gives the bare name back when it finds nothing, so a result without a slash
    // means missing. The names are joined with blanks, and an empty result means all were found.
    if (ProgramPath(name).find('/') == std::string::npos) {
      missing += (missing.empty() ? "" : " ") + name;
    }
  }
  return missing;
}

// The condition is checked before the deadline, so it runs at least once even with a timeout of 0.
// A slow condition is not interrupted, so the call may last longer than `timeout`.
bool XSession::WaitUntil(const std::function<bool()>& condition, milliseconds timeout) {
  Clock::time_point deadline = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

XSession::XSession(XSessionOptions options) {
  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char folder_template[] = "/tmp/vonkel-xsession-XXXXXX";
  if (mkdtemp(folder_template) == nullptr) {
    error_ = std::string("mkdtemp: ") + std::strerror(errno);
    // folder_ is still empty here, which keeps the destructor from removing anything.
    return;
  }
  folder_ = folder_template;
  log_file_ = folder_ + "/session.log";
  // A panel brings the window manager along even when it was not asked for, because StartPanel
  // finds its window through the client list that a window manager keeps.
  bool started = StartServer(options) &&
                 (!(options.window_manager || options.panel) || StartWindowManager()) &&
                 (!options.panel || StartPanel());
  // The log is added to the message now, since the folder it lies in goes away with this object.
  if (!started) error_ += "\n--- session log ---\n" + ReadFile(log_file_);
}

XSession::~XSession() {
  // Newest first and the server last, so that clients do not lose their display while they shut
  // down.
  for (auto child = children_.rbegin(); child != children_.rend(); ++child) Terminate(child->pid);
  Terminate(server_pid_);
  if (!folder_.empty()) {
    std::error_code ignored;
    // The overload with an error code reports failures without throwing, which matters in a
    // destructor.
    std::filesystem::remove_all(folder_, ignored);
  }
}

std::vector<std::string> XSession::ChildEnvironment() const {
  // The `=` belongs to each prefix, so `HOME=` does not match a variable such as `HOMEPAGE`.
  static const std::vector<std::string> kReplaced = {
      "DISPLAY=",        "HOME=",          "XDG_CONFIG_HOME=",
      "XDG_CACHE_HOME=", "XDG_DATA_HOME=", "XDG_STATE_HOME="};
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    bool replaced = false;
    for (const std::string& prefix : kReplaced) replaced |= text.rfind(prefix, 0) == 0;
    // Inherited entries are left out rather than followed by a second one, because with duplicates
    // it depends on the program which value counts.
    if (!replaced) environment.push_back(text);
  }
  environment.push_back("DISPLAY=" + display_);
  // With home and XDG folders inside the session folder, programs find no settings of the user,
  // and what they write there is deleted with the session.
  environment.push_back("HOME=" + folder_);
  environment.push_back("XDG_CONFIG_HOME=" + folder_ + "/config");
  environment.push_back("XDG_CACHE_HOME=" + folder_ + "/cache");
  environment.push_back("XDG_DATA_HOME=" + folder_ + "/data");
  environment.push_back("XDG_STATE_HOME=" + folder_ + "/state");
  // Without a bus address, a program using D-Bus starts a bus through dbus-launch (dbus-x11),
  // which outlives the test once its process group is ended: point it at a socket that is not
  // there instead, so the connection fails at once and nothing is left running.
  if (getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
    environment.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + folder_ + "/no-session-bus");
  return environment;
}

// Gives the child's process id, or -1 when fork fails. A program that cannot be executed still
// gives an id: its child ends with 127. Standard output goes to `stdout_fd`, or to the session log
// when that is negative, and `extra_fd` becomes descriptor 3 when it is not negative.
pid_t XSession::Spawn(const std::vector<std::string>& argv, int stdout_fd, int extra_fd) {
  // Everything the child needs is prepared here: between fork and exec it may only make
  // async-signal-safe calls, since other threads of the test may hold locks.
  std::string program = ProgramPath(argv.front());
  std::vector<char*> args;
  // These pointers refer to the strings in `argv`, and those in `env` to `environment`, so neither
  // vector may change before execve.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> environment = ChildEnvironment();
  std::vector<char*> env;
  for (std::string& entry : environment) env.push_back(entry.data());
  env.push_back(nullptr);
  const char* log = log_file_.c_str();
  // Noted before the fork so that the child can tell whether its parent is still there.
  pid_t parent = getpid();

  pid_t pid = fork();
  if (pid != 0) {
    // Also set here, so that the group exists for Terminate whichever side runs first.
    if (pid > 0) setpgid(pid, pid);
    return pid;
  }
  // A test process that dies without cleaning up takes its clients along; SIGTERM lets the
  // server remove its lock files.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // If the parent died before prctl took effect, no signal will follow; the changed parent id
  // reveals that case.
  if (getppid() != parent) _exit(127);
  setpgid(0, 0);
  sigset_t none;
  sigemptyset(&none);
  // The signal mask and ignored signals survive exec. With SIGTERM blocked or ignored, Terminate
  // would have to wait its full three seconds and then kill.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  int null_fd = open("/dev/null", O_RDONLY);
  // O_APPEND lets several children share the log without writing over each other's lines.
  int log_fd = open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (null_fd < 0 || log_fd < 0) _exit(127);
  dup2(null_fd, 0);
  dup2(stdout_fd >= 0 ? stdout_fd : log_fd, 1);
  dup2(log_fd, 2);
  // The server's `-displayfd 3` relies on this number. dup2 leaves close-on-exec off for the copy,
  // so it survives the exec.
  if (extra_fd >= 0) dup2(extra_fd, 3);
  // Nothing else of this process (pipes of the test runner among them) reaches the client.
  close_range(extra_fd >= 0 ? 4 : 3, ~0U, 0);
  execve(program.c_str(), args.data(), env.data());
  // _exit skips the exit handlers and does not flush the stream buffers copied from the test
  // process, which exit would do a second time.
  _exit(127);
}

std::vector<std::string> XSession::ServerCommand(const XSessionOptions& options,
                                                 const std::string& display) {
  // -displayfd: the server writes its display number once it accepts connections.
  if (!options.dummy_xorg) {
    const std::string screen = std::to_string(options.width) + "x" +
                               std::to_string(options.height) + "x" + std::to_string(options.depth);
    // The screen argument has the form `1024x768x24`. With -noreset the server keeps its state
    // when the last client disconnects, as happens between two calls of Run.
    return {"Xvfb",     display,     "-screen", "0",          screen,
            "-noreset", "-nolisten", "tcp",     "-displayfd", "3"};
  }
  return {"Xorg", "-config",  folder_ + "/xorg.conf", "-noreset",   "-nolisten",
          "tcp",  "-logfile", folder_ + "/Xorg.log",  "-displayfd", "3",
          display};
}

// Tries the display numbers in turn and keeps the first server that reports the number it was
// asked for. A missing program or too few rights end the attempt before the loop, since another
// number would not help.
bool XSession::StartServer(const XSessionOptions& options) {
  const bool dummy_xorg = options.dummy_xorg;
  const char* server = dummy_xorg ? "Xorg" : "Xvfb";
  if (!MissingPrograms({server}).empty()) {
    error_ = std::string(server) + " is not installed";
    return false;
  }
  if (dummy_xorg) {
    if (geteuid() != 0) {
      error_ = "Xorg with the dummy driver needs root";
      return false;
    }
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the server reads it.
    std::ofstream(folder_ + "/xorg.conf")
        << (options.xorg_config != nullptr ? options.xorg_config : kDummyXorgConfig);
  }
  for (int number = kFirstDisplay; number <= kLastDisplay; ++number) {
    std::string name = std::to_string(number);
    // The socket and the lock file show a number in use. This just saves a futile start; a number
    // taken after the check is caught by comparing the answer below.
    if (PathExists("/tmp/.X11-unix/X" + name) || PathExists("/tmp/.X" + name + "-lock")) continue;
    int ready[2];
    if (!MakePipe(ready)) {
      error_ = std::string("pipe: ") + std::strerror(errno);
      return false;
    }
    display_ = ":" + name;
    pid_t pid = Spawn(ServerCommand(options, display_), -1, ready[1]);
    // With the parent's copy of the writing end closed, read gives 0 as soon as a failing server
    // exits, instead of the loop waiting out its ten seconds.
    close(ready[1]);
    std::string answer;
    Clock::time_point deadline = Clock::now() + kStartTimeout;
    // The number may arrive in pieces, so reading goes on until the newline, the end of the pipe
    // or the deadline. After a failed fork the loop is skipped.
    while (pid > 0 && answer.find('\n') == std::string::npos) {
      int left = static_cast<int>(
          std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count());
      pollfd readable = {ready[0], POLLIN, 0};
      if (left <= 0 || poll(&readable, 1, left) <= 0) break;
      char buffer[32];
      ssize_t count = read(ready[0], buffer, sizeof buffer);
      if (count <= 0) break;
      answer.append(buffer, static_cast<std::size_t>(count));
    }
    close(ready[0]);
    // On display 90 the answer has to be exactly `90` and a newline; an empty or partial one
    // counts as a failure.
    if (pid > 0 && answer == name + "\n") {
      server_pid_ = pid;
      return true;
    }
    // Taken by someone else in the meantime, or the server failed: try the next number.
    Terminate(pid);
  }
  display_.clear();
  error_ = "no X server could be started on displays :" + std::to_string(kFirstDisplay) +
           " to :" + std::to_string(kLastDisplay);
  return false;
}

bool XSession::StartWindowManager() {
  // openbox runs its start-up command once it manages the screen; a client mapped before that
  // may be left unmanaged, so the readiness mark is this file, not the root window properties.
  std::string ready_mark = folder_ + "/openbox-ready";
  // A result of 0 or more means just that the fork worked. An openbox that ends at once is noticed
  // by the wait below, when its mark does not appear.
  if (Start({"openbox", "--sm-disable", "--startup", "touch " + ready_mark}) < 0) {
    error_ = "openbox could not be started";
    return false;
  }
  bool ready = WaitUntil([&] { return PathExists(ready_mark); }, kStartTimeout);
  if (!ready) error_ = "openbox did not come up on " + display_;
  return ready;
}

bool XSession::StartPanel() {
  std::string config = panel_config();
  std::ofstream(config) << kPanelConfig;
  if (Start({"tint2", "-c", config}) < 0) {
    error_ = "tint2 could not be started";
    return false;
  }
  // A dock listed by the window manager may not be mapped yet, so the wait goes on until the first
  // one is viewable too.
  bool ready = WaitUntil(
      [this] {
        std::vector<unsigned long> docks = DockWindows();
        return !docks.empty() && IsViewable(docks.front());
      },
      kStartTimeout);
  if (!ready) error_ = "the tint2 panel did not show on " + display_;
  return ready;
}

// Collects the standard output until the pipe closes, then reaps the child, all under one
// deadline. On a timeout the output so far is returned and exit_code keeps its default. Error
// output is not part of the result; it goes to the session log.
CommandResult XSession::Run(const std::vector<std::string>& argv, milliseconds timeout) {
  CommandResult result;
  int output[2];
  if (!MakePipe(output)) return result;
  pid_t pid = Spawn(argv, output[1], -1);
  // The parent's copy of the writing end has to go, or the read below would not reach the end of
  // the output after the child exits.
  close(output[1]);
  if (pid < 0) {
    close(output[0]);
    return result;
  }
  Clock::time_point deadline = Clock::now() + timeout;
  bool timed_out = false;
  for (;;) {
    int left =
        static_cast<int>(std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count());
    pollfd readable = {output[0], POLLIN, 0};
    if (left <= 0 || poll(&readable, 1, left) == 0) {
      timed_out = true;
      break;
    }
    char buffer[4096];
    ssize_t count = read(output[0], buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    // The pipe ends when its last writer closes it. A background process that inherited the output
    // therefore keeps Run waiting until the deadline, even after the program itself has exited.
    if (count <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(count));
  }
  close(output[0]);
  int status = 0;
  // A program can close its output and still be running, so it gets the rest of the same deadline
  // to exit.
  if (timed_out || !ReapBy(pid, deadline, &status)) {
    // Kills the whole group, so that helpers the program started do not outlive the call.
    if (kill(-pid, SIGKILL) != 0) kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return result;
  }
  // A program ended by a signal has no exit code, so the default stays.
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

// Sends the output to a file, not a pipe, so a long-running client cannot block on a full pipe
// that nobody reads. Gives -1 when the file cannot be opened or the fork fails.
pid_t XSession::Start(const std::vector<std::string>& argv) {
  std::string output_file = folder_ + "/client-" + std::to_string(children_.size()) + ".out";
  int output = open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (output < 0) return -1;
  output = AboveStandardFds(output);
  pid_t pid = Spawn(argv, output, -1);
  close(output);
  // Being in this list is what lets Stop and the destructor end the client and OutputOf find its
  // file.
  if (pid > 0) children_.push_back({pid, output_file});
  return pid;
}

// Reads what has been written so far, also while the client still runs. A process id that is not
// recorded, such as one already stopped, gives an empty string.
std::string XSession::OutputOf(pid_t pid) const {
  for (const Child& child : children_) {
    if (child.pid == pid) return ReadFile(child.output_file);
  }
  return "";
}

void XSession::Stop(pid_t pid) {
  for (auto child = children_.begin(); child != children_.end(); ++child) {
    if (child->pid == pid) {
      Terminate(pid);
      // erase invalidates the iterator, so the function returns instead of going on with the loop.
      children_.erase(child);
      return;
    }
  }
}

// The window manager maintains this property; without one the list is empty.
std::vector<unsigned long> XSession::ClientWindows() {
  return WindowIdsIn(Run({"xprop", "-root", "_NET_CLIENT_LIST"}).output);
}

std::vector<unsigned long> XSession::DockWindows() {
  std::vector<unsigned long> docks;
  for (unsigned long client : ClientWindows()) {
    // The type property may name several types, so the dock type is searched for anywhere in the
    // text.
    if (Property(client, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DOCK") !=
        std::string::npos) {
      docks.push_back(client);
    }
  }
  return docks;
}

std::optional<unsigned long> XSession::ClientTitled(const std::string& title) {
  // The quotes and the newline make the whole title count: `Demo` matches neither `My Demo` nor
  // `Demo 2`.
  std::string quoted = " = \"" + title + "\"\n";
  for (unsigned long client : ClientWindows()) {
    // Either property may carry the title, whereas ClientsTitled looks at _NET_WM_NAME alone.
    if (Run({"xprop", "-id", HexWindowId(client), "_NET_WM_NAME", "WM_NAME"}).output.find(quoted) !=
        std::string::npos) {
      return client;
    }
  }
  return std::nullopt;
}

std::vector<unsigned long> XSession::ClientsTitled(const std::string& title) {
  std::vector<unsigned long> titled;
  const std::string quoted = " = \"" + title + "\"\n";
  for (unsigned long client : ClientWindows()) {
    if (Property(client, "_NET_WM_NAME").find(quoted) != std::string::npos) {
      titled.push_back(client);
    }
  }
  return titled;
}

// An empty list gives false here but true in NoneViewable, so a wait for windows to show does not
// succeed before there are any.
bool XSession::AllViewable(const std::vector<unsigned long>& windows) {
  for (unsigned long window : windows) {
    if (!IsViewable(window)) return false;
  }
  return !windows.empty();
}

bool XSession::NoneViewable(const std::vector<unsigned long>& windows) {
  for (unsigned long window : windows) {
    if (IsViewable(window)) return false;
  }
  return true;
}

// Viewable means that the window and all its ancestors are mapped. For a window that is gone
// xwininfo prints no such line, so the result is false.
bool XSession::IsViewable(unsigned long window) {
  return Run({"xwininfo", "-id", HexWindowId(window)}).output.find("Map State: IsViewable") !=
         std::string::npos;
}

std::vector<int> XSession::PointerMapping() {
  // Rows of "physical button, button code" below a short heading.
  static const std::regex kRow(R"(^\s*(\d+)\s+(\d+)\s*$)");
  std::vector<int> codes;
  std::stringstream lines(Run({"xmodmap", "-pp"}).output);
  for (std::string line; std::getline(lines, line);) {
    std::smatch row;
    // Heading lines do not consist of two numbers and are skipped. With left and right swapped,
    // the rows `1 3`, `2 2` and `3 1` give 3, 2, 1.
    if (std::regex_match(line, row, kRow)) codes.push_back(std::stoi(row[2].str()));
  }
  return codes;
}

// Returns the text as xprop prints it, name and type included. An unset property gives a `not
// found` message, not an empty string, so callers search for the value they expect.
std::string XSession::Property(unsigned long window, const std::string& property) {
  return Run({"xprop", "-id", HexWindowId(window), property}).output;
}

}  // namespace vonkel::live
