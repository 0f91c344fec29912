/*
 * Brings up a Wayland compositor beside a private host X session and drives X clients on its
 * Xwayland display through command-line tools. The constructor starts the host first;
 * StartCompositor then starts a session bus and the compositor, which in turn launches a small
 * script that writes its environment to a file. The display and authority read from that file are
 * what WithDisplay hands to later commands, so the window queries depend on a start that
 * succeeded. Those queries go through Run and pick their answer out of the text the tools print. A
 * failed start leaves its message in error_, which makes running() false.
 */
#include "live/support/wayland_desktop.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace vonkel::live {
namespace {

// Used for two waits in a row, the report file and the first answer of Xwayland, so a start that
// hangs late can take about a minute to fail.
constexpr auto kCompositorStartTimeout = std::chrono::seconds(30);

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The value of `name=` in lines of `text`; empty when there is no such line.
std::string ValueOf(const std::string& text, const std::string& name) {
  std::stringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Searching backwards from position 0 tests just the start of the line, so `DISPLAY` does not
    // match `WAYLAND_DISPLAY=wayland-0`. A line `DISPLAY=:1` gives `:1`, and the first matching
    // line wins.
    if (line.rfind(name + "=", 0) == 0) return line.substr(name.size() + 1);
  }
  return "";
}

// Reads the number behind the first `label`, or gives -1 when the label is absent. atoi skips the
// blanks in between, so `Width: 800` with the label `Width:` gives 800.
int NumberAfter(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return -1;
  return std::atoi(text.c_str() + at + label.size());
}

}  // namespace

const char* CompositorName(Compositor compositor) {
  switch (compositor) {
    case Compositor::kMutter:
      return "mutter";
    case Compositor::kWeston:
      return "weston";
    case Compositor::kKwin:
      return "kwin";
  }
  return "?";
}

std::string WaylandDesktop::MissingPrograms(Compositor compositor) {
  std::vector<std::string> programs = {"Xvfb",  "dbus-daemon", "Xwayland", "xdotool",
                                       "xprop", "xwininfo",    "xmodmap",  "import"};
  switch (compositor) {
    case Compositor::kMutter:
      programs.push_back("mutter");
      break;
    case Compositor::kWeston:
      programs.push_back("weston");
      break;
    case Compositor::kKwin:
      // The program's name differs from what CompositorName gives, `kwin`, so that function cannot
      // supply this list.
      programs.push_back("kwin_wayland");
      break;
  }
  return XSession::MissingPrograms(programs);
}

WaylandDesktop::WaylandDesktop(Compositor compositor, int width, int height)
    // Weston's window on the host is the compositor's screen.
    : compositor_(compositor),
      host_(std::make_unique<XSession>(XSessionOptions{.width = width, .height = height})) {
  // Returning here leaves reporter_pid_file_ empty, which tells the destructor that there is no
  // reporter to end.
  if (!host_->running()) {
    error_ = host_->error();
    return;
  }
  if (!StartCompositor(compositor, width, height)) {
    // The log is copied into the message because its folder is deleted together with the host
    // session.
    error_ += "\n--- compositor log ---\n" + ReadWholeFile(folder() + "/compositor.log");
  }
}

WaylandDesktop::~WaylandDesktop() {
  // This body runs before host_ is destroyed, so the folder with the process id file still exists
  // here.
  if (reporter_pid_file_.empty()) return;
  const std::string text = ReadWholeFile(reporter_pid_file_);
  const pid_t reporter = static_cast<pid_t>(std::atoi(text.c_str()));
  // A missing or empty file gives 0, and kill with 0 would signal the test's own process group.
  if (reporter > 0) kill(reporter, SIGTERM);
}

bool WaylandDesktop::StartCompositor(Compositor compositor, int width, int height) {
  runtime_folder_ = folder() + "/runtime";
  // The XDG rules want a runtime folder that its owner alone can enter, hence 0700.
  mkdir(runtime_folder_.c_str(), 0700);
  // For process 4242 and weston this gives `vonkel-test-4242-weston`, a socket name inside the
  // runtime folder.
  wayland_display_ = "vonkel-test-" + std::to_string(getpid()) + "-" + CompositorName(compositor);
  const std::string environment_file = folder() + "/xwayland.env";
  // Started by the compositor once its Xwayland is ready: the display it says is the one.
  const std::string reporter = folder() + "/report-display.sh";
  // Some compositors start it in a session of its own, out of reach of the host's clean-up:
  // it leaves its process id, and ends by itself at the latest after ten minutes.
  reporter_pid_file_ = folder() + "/reporter.pid";
  // The environment goes to a `.part` file that is then renamed, so the wait below cannot see it
  // half written. `exec` lets sleep keep the shell's process id, so the id noted on the first line
  // still names the process the destructor has to end.
  std::ofstream(reporter) << "#!/bin/sh\necho $$ > '" << reporter_pid_file_ << "'\nenv > '"
                          << environment_file << ".part'\nmv '" << environment_file << ".part' '"
                          << environment_file << "'\nexec sleep 600\n";
  // The compositor executes the script directly, so it needs the execute bit. The temporary stream
  // above is closed at the end of its statement, so the script is complete by now.
  std::filesystem::permissions(reporter, std::filesystem::perms::owner_all);
  const std::string size = std::to_string(width) + "x" + std::to_string(height);

  // A session bus of the desktop's own, in the host's process group, so that it ends with it:
  // without one, dbus-run-session's bus and those the clients would start on their own
  // (autolaunch) outlive the test.
  const std::string bus_socket = folder() + "/session-bus";
  bus_address_ = "unix:path=" + bus_socket;
  if (host_->Start({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                    "--address=" + bus_address_}) < 0 ||
      !XSession::WaitUntil([&] { return std::filesystem::exists(bus_socket); })) {
    error_ = "no session bus could be started";
    return false;
  }
  // `compositor` becomes $0 of the shell and what is appended below becomes "$@", so no argument
  // needs quoting. env and `exec` both replace themselves, which keeps the process id the host
  // session recorded, while the output goes to a log of its own.
  std::vector<std::string> command = {"env",
                                      "XDG_RUNTIME_DIR=" + runtime_folder_,
                                      "DBUS_SESSION_BUS_ADDRESS=" + bus_address_,
                                      "sh",
                                      "-c",
                                      "exec \"$@\" >'" + folder() + "/compositor.log' 2>&1",
                                      "compositor"};
  switch (compositor) {
    case Compositor::kMutter:
      // What follows `--` is the command mutter runs once it is up, here the reporter script.
      command.insert(command.end(), {"mutter", "--wayland", "--headless", "--virtual-monitor", size,
                                     "--wayland-display=" + wayland_display_, "--", reporter});
      break;
    case Compositor::kWeston: {
      const std::string config = folder() + "/weston.ini";
      // Weston gets the reporter through the autolaunch section of its configuration instead of
      // the command line. An idle time of 0 turns off its idle timeout, which would otherwise
      // blank the screen during a long test.
      std::ofstream(config) << "[core]\nidle-time=0\n[autolaunch]\npath=" << reporter << "\n";
      // The env prefix sets no DISPLAY, so the host's value still applies and the X11 backend
      // opens its window on the host server.
      command.insert(command.end(),
                     {"weston", "--backend=x11-backend.so", "--xwayland",
                      "--width=" + std::to_string(width), "--height=" + std::to_string(height),
                      "--socket=" + wayland_display_, "--config=" + config});
      break;
    }
    case Compositor::kKwin: {
      // The installed program carries a file capability, which a container may refuse to
      // grant at exec; a plain copy needs none.
      std::string kwin = "kwin_wayland";
      // The version call is a probe: when exec is refused, the child ends with 127 and the copy is
      // used instead.
      if (host_->Run({kwin, "--version"}).exit_code != 0) {
        kwin = folder() + "/kwin_wayland";
        // Copying takes over the contents and the mode, but not the extended attributes in which
        // file capabilities are stored.
        std::filesystem::copy_file("/usr/bin/kwin_wayland", kwin);
      }
      command.insert(command.end(), {kwin, "--virtual", "--xwayland", "--width",
                                     std::to_string(width), "--height", std::to_string(height),
                                     "--socket", wayland_display_, "--no-lockscreen", reporter});
      break;
    }
  }
  if (host_->Start(command) < 0) {
    error_ = std::string(CompositorName(compositor)) + " could not be started";
    return false;
  }
  if (!XSession::WaitUntil([&] { return std::filesystem::exists(environment_file); },
                           kCompositorStartTimeout)) {
    error_ = std::string(CompositorName(compositor)) + " started no program on its Xwayland";
    return false;
  }
  const std::string environment = ReadWholeFile(environment_file);
  x_display_ = ValueOf(environment, "DISPLAY");
  x_authority_ = ValueOf(environment, "XAUTHORITY");
  // The display is required, whereas an empty XAUTHORITY is accepted and passed on as it is.
  if (x_display_.empty()) {
    error_ = std::string(CompositorName(compositor)) + " gave its programs no X display";
    return false;
  }
  // Run can be used from here on, since x_display_ and x_authority_ are now set. The reporter may
  // have run before the server answers clients, so xprop is repeated until it succeeds.
  if (!XSession::WaitUntil(
          [&] {
            return Run({"xprop", "-root", "_NET_SUPPORTED"}).exit_code == 0;
          },
          kCompositorStartTimeout)) {
    error_ = "Xwayland " + x_display_ + " does not answer";
    return false;
  }
  return true;
}

// The env prefix overrides the DISPLAY that the host session sets for its children; without it the
// client would land on the host server. Since env replaces itself with the program, the process id
// that Start returns is the client's own.
std::vector<std::string> WaylandDesktop::WithDisplay(const std::vector<std::string>& argv) const {
  std::vector<std::string> command = {"env",
                                      "DISPLAY=" + x_display_,
                                      "XAUTHORITY=" + x_authority_,
                                      "WAYLAND_DISPLAY=" + wayland_display_,
                                      "XDG_RUNTIME_DIR=" + runtime_folder_,
                                      "DBUS_SESSION_BUS_ADDRESS=" + bus_address_,
                                      "SDL_AUDIODRIVER=dummy"};
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

CommandResult WaylandDesktop::Run(const std::vector<std::string>& argv,
                                  std::chrono::milliseconds timeout) {
  return host_->Run(WithDisplay(argv), timeout);
}

pid_t WaylandDesktop::Start(const std::vector<std::string>& argv) {
  return host_->Start(WithDisplay(argv));
}

std::optional<unsigned long> WaylandDesktop::WindowTitled(const std::string& title) {
  // The anchors make the whole title count, so `Demo` does not find `Demo 2`.
  const std::string ids = Run({"xdotool", "search", "--name", "^" + title + "$"}).output;
  std::stringstream lines(ids);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    // xdotool prints window ids in decimal, unlike xprop, whose ids are parsed as hexadecimal
    // below.
    const unsigned long window = std::stoul(line);
    // A search by name can also find windows the window manager does not manage; xprop prints
    // `window state:` just for those with a WM_STATE.
    if (Property(window, "WM_STATE").find("window state:") != std::string::npos) return window;
  }
  return std::nullopt;
}

// When xwininfo fails, for example because the window is gone, the labels are missing: the four
// numbers become -1 and viewable is false.
WindowGeometry WaylandDesktop::Geometry(unsigned long window) {
  const std::string info = Run({"xwininfo", "-id", HexWindowId(window)}).output;
  WindowGeometry geometry;
  geometry.left = NumberAfter(info, "Absolute upper-left X:");
  geometry.top = NumberAfter(info, "Absolute upper-left Y:");
  geometry.width = NumberAfter(info, "Width:");
  geometry.height = NumberAfter(info, "Height:");
  geometry.viewable = info.find("Map State: IsViewable") != std::string::npos;
  return geometry;
}

// The root window has its origin at 0, 0, so left and top keep their defaults, and viewable is set
// without being looked up.
WindowGeometry WaylandDesktop::Screen() {
  const std::string info = Run({"xwininfo", "-root"}).output;
  WindowGeometry geometry;
  geometry.width = NumberAfter(info, "Width:");
  geometry.height = NumberAfter(info, "Height:");
  geometry.viewable = true;
  return geometry;
}

std::string WaylandDesktop::Property(unsigned long window, const std::string& property) {
  return Run({"xprop", "-id", HexWindowId(window), property}).output;
}

// The text `window id # 0x1400003` gives 20971523. An unset property has no such text and gives 0,
// as does an id of 0x0.
unsigned long WaylandDesktop::ActiveWindow() {
  static const std::regex kId("window id # (0x[0-9a-fA-F]+)");
  const std::string text = Run({"xprop", "-root", "_NET_ACTIVE_WINDOW"}).output;
  std::smatch id;
  if (!std::regex_search(text, id, kId)) return 0;
  return std::stoul(id[1].str(), nullptr, 16);
}

std::vector<int> WaylandDesktop::PointerMapping() {
  static const std::regex kRow(R"(^\s*(\d+)\s+(\d+)\s*$)");
  std::vector<int> codes;
  std::stringstream lines(Run({"xmodmap", "-pp"}).output);
  for (std::string line; std::getline(lines, line);) {
    std::smatch row;
    if (std::regex_match(line, row, kRow)) codes.push_back(std::stoi(row[2].str()));
  }
  return codes;
}

// import chooses the file format by the extension, so `path` has to end in `.png` to get a PNG.
bool WaylandDesktop::SavePicture(unsigned long window, const std::string& path) {
  return Run({"import", "-window", HexWindowId(window), path}).exit_code == 0;
}

bool WaylandDesktop::ReadScreen(unsigned long covering, const std::string& raw,
                                const std::string& keep) {
  // The window and the server must be chosen together: `root` is read on the host server, while
  // the id of `covering` is valid on Xwayland alone.
  const auto read = [&](const std::string& to) {
    const std::vector<std::string> import = {
        "import", "-window", ScreenReadable() ? "root" : HexWindowId(covering), "-depth", "8", to};
    return (ScreenReadable() ? host_->Run(import, std::chrono::seconds(30))
                             : Run(import, std::chrono::seconds(30)))
               .exit_code == 0;
  };
  // The result of this extra picture is ignored. It is a capture of its own, so it may show a
  // slightly earlier moment than the raw pixels.
  if (!keep.empty()) read(keep);
  // The `rgb:` prefix makes import write bare samples without a header, three bytes per pixel at
  // depth 8: a 1024x768 screen gives 2359296 bytes.
  return read("rgb:" + raw);
}

// The ids stand in one line in stacking order, which the search from left to right keeps. Without
// the property nothing matches and the list stays empty.
std::vector<unsigned long> WaylandDesktop::Stacking() {
  static const std::regex kId("0x[0-9a-fA-F]+");
  const std::string text = Run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}).output;
  std::vector<unsigned long> windows;
  for (std::sregex_iterator id(text.begin(), text.end(), kId), end; id != end; ++id) {
    windows.push_back(std::stoul(id->str(), nullptr, 16));
  }
  return windows;
}

}  // namespace vonkel::live
