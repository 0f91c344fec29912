#pragma once
// A private X server for live tests: Xvfb (or Xorg with the dummy driver) on a free display number,
// optionally with openbox and a tint2 panel, plus helpers that look at the server through the
// standard X utilities. Everything it started is stopped, and its scratch folder removed, when it
// goes away; if the test process dies first, its clients get SIGTERM. Use a session from one
// thread.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vonkel::live {

// An xorg.conf for the dummy driver: one screen at 1024x768, depth 24, offering 800x600 too.
extern const char* const kDummyXorgConfig;
// One for a 1600x900 monitor that cannot show 800x600: its narrow horizontal range leaves the
// driver no 800x600 mode of its own.
extern const char* const kDummyXorgConfigWithout800x600;

struct XSessionOptions {
  bool window_manager = false;  // openbox
  bool panel = false;           // tint2, a 30-pixel panel along the bottom; needs the manager
  // Xorg with the dummy driver (root only) at 1024x768, offering 800x600 too, instead of Xvfb
  // at 800x600, for display-mode switches.
  bool dummy_xorg = false;
  // Bits per pixel of Xvfb's screen: 24, or 16 for the old 16-bit colour modes, or 8 for a
  // palette.
  int depth = 24;
  // The size of Xvfb's screen, its only mode.
  int width = 800;
  int height = 600;
  // Another xorg.conf for the dummy driver than kDummyXorgConfig.
  const char* xorg_config = nullptr;
};

struct CommandResult {
  int exit_code = -1;  // -1 when the command could not start, was killed or timed out
  std::string output;  // standard output only; standard error goes to the session's log
};

class XSession {
 public:
  // The programs among `names` that are not on PATH, separated by spaces; empty when all are.
  static std::string MissingPrograms(const std::vector<std::string>& names);

  // Polls `condition` until it holds or `timeout` passes; returns its last value.
  static bool WaitUntil(const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));

  explicit XSession(XSessionOptions options = {});
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // Empty when the server and the requested clients came up; otherwise what went wrong.
  const std::string& error() const { return error_; }
  bool running() const { return error_.empty(); }
  // The display name, such as ":90".
  const std::string& display() const { return display_; }
  // A scratch folder, also HOME and the XDG folders of every client the session runs.
  const std::string& folder() const { return folder_; }
  // The fixed tint2 configuration, for tests that start another panel.
  std::string panel_config() const { return folder_ + "/tint2rc"; }

  // Runs a client of this server to its end and captures its standard output.
  CommandResult Run(const std::vector<std::string>& argv,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Starts a client that keeps running; it is stopped with the session at the latest.
  // Returns its process id, or -1 when it could not start.
  pid_t Start(const std::vector<std::string>& argv);
  // What a started client has written to its standard output so far.
  std::string OutputOf(pid_t pid) const;
  // Ends a started client (SIGTERM, then SIGKILL) and reaps it.
  void Stop(pid_t pid);

  // The window manager's client list (_NET_CLIENT_LIST).
  std::vector<unsigned long> ClientWindows();
  // The listed clients of window type DOCK: the panels.
  std::vector<unsigned long> DockWindows();
  // The listed client whose _NET_WM_NAME or WM_NAME is `title`.
  std::optional<unsigned long> ClientTitled(const std::string& title);
  // Every listed client with that title, in list order.
  std::vector<unsigned long> ClientsTitled(const std::string& title);
  // Mapped, and every ancestor mapped too.
  bool IsViewable(unsigned long window);
  // True when there are windows and all are viewable; true when none is viewable.
  bool AllViewable(const std::vector<unsigned long>& windows);
  bool NoneViewable(const std::vector<unsigned long>& windows);
  // The button codes of `xmodmap -pp`, physical button 1 first.
  std::vector<int> PointerMapping();
  // The output of `xprop -id <window> <property>`.
  std::string Property(unsigned long window, const std::string& property);

 private:
  struct Child {
    pid_t pid;
    std::string output_file;
  };

  bool StartServer(const XSessionOptions& options);
  std::vector<std::string> ServerCommand(const XSessionOptions& options,
                                         const std::string& display);
  bool StartWindowManager();
  bool StartPanel();
  pid_t Spawn(const std::vector<std::string>& argv, int stdout_fd, int extra_fd);
  std::vector<std::string> ChildEnvironment() const;

  std::string error_;
  std::string display_;
  std::string folder_;
  std::string log_file_;
  pid_t server_pid_ = -1;
  std::vector<Child> children_;
};

// Window ids as xprop and xdotool write them: "0x600001".
std::string HexWindowId(unsigned long window);

// True once the process has ended (a zombie waiting to be collected counts as ended).
bool ProcessEnded(pid_t pid);

}  // namespace vonkel::live
