// Starts a program on the current X display and reports when its first frame reached the
// screen: the first moment a screen pixel differs both from what it showed before the start and
// from black (the colour of a window that is mapped but not drawn yet). Watching the screen's
// damage, rather than polling it, costs the program being measured nothing.
//
// Usage: frame_probe X Y [--change X2 Y2] [--steps MS] -- PROGRAM [ARG...]
// Prints "PID FRAME_MS CHANGE_MS" and exits, leaving the program running. With --change,
// CHANGE_MS is when the pixel at (X2, Y2) first changed after the first frame (-1 without).
// A time that was not reached within 30 s is -1. With --steps, the screen's changes are
// watched for MS milliseconds after the first frame and three more figures follow: the steps
// a second (changes more than 15 ms apart count as separate steps), the median and the longest
// time between steps (ms).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr double kTimeoutMs = 30000;

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

unsigned long PixelAt(Display* display, Window root, int x, int y) {
  XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFFul;
  XDestroyImage(image);
  return pixel;
}

// Waits for damage until `done` says the screen is as wanted; false after the deadline.
template <typename Done>
bool WaitForScreen(Display* display, int damage_event, double deadline, Done done) {
  if (done()) return true;
  while (NowMs() < deadline) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == damage_event + XDamageNotify && done()) return true;
    }
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, 50);
  }
  return false;
}

int Usage() {
  std::fprintf(stderr,
               "usage: frame_probe X Y [--change X2 Y2] [--steps MS] -- PROGRAM [ARG...]\n");
  return 2;
}

// The times at which the screen changed during `duration_ms`, one for each step: damage
// reported within 15 ms of the previous report belongs to the same step.
std::vector<double> WatchSteps(Display* display, int damage_event, double duration_ms) {
  constexpr double kSameStepMs = 15;
  std::vector<double> steps;
  double last = -1e9;
  const double deadline = NowMs() + duration_ms;
  while (NowMs() < deadline) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != damage_event + XDamageNotify) continue;
      const double now = NowMs();
      if (now - last > kSameStepMs) steps.push_back(now);
      last = now;
    }
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, 5);
  }
  return steps;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Usage();
  const int x = std::atoi(argv[1]);
  const int y = std::atoi(argv[2]);
  int next = 3;
  bool watch_change = false;
  int change_x = 0, change_y = 0;
  if (std::strcmp(argv[next], "--change") == 0 && argc > next + 3) {
    watch_change = true;
    change_x = std::atoi(argv[next + 1]);
    change_y = std::atoi(argv[next + 2]);
    next += 3;
  }
  double steps_ms = 0;
  if (next + 2 < argc && std::strcmp(argv[next], "--steps") == 0) {
    steps_ms = std::atof(argv[next + 1]);
    next += 2;
  }
  if (std::strcmp(argv[next], "--") != 0 || next + 1 >= argc) return Usage();
  char** program = argv + next + 1;

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "frame_probe: cannot open the display\n");
    return 1;
  }
  int damage_event = 0, damage_error = 0;
  if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
    std::fprintf(stderr, "frame_probe: the X server has no DAMAGE extension\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  XDamageCreate(display, root, XDamageReportRawRectangles);
  XSync(display, False);
  const unsigned long before = PixelAt(display, root, x, y);

  std::fflush(stdout);
  const double start = NowMs();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("frame_probe: fork");
    return 1;
  }
  if (pid == 0) {
    close(ConnectionNumber(display));
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execvp(program[0], program);
    _exit(127);
  }

  double frame_ms = -1, change_ms = -1;
  const bool painted = WaitForScreen(display, damage_event, start + kTimeoutMs, [&] {
    const unsigned long now = PixelAt(display, root, x, y);
    return now != before && now != 0;
  });
  if (painted) frame_ms = NowMs() - start;
  std::string step_figures;
  if (painted && steps_ms > 0) {
    const std::vector<double> steps = WatchSteps(display, damage_event, steps_ms);
    std::vector<double> gaps;
    for (size_t i = 1; i < steps.size(); ++i) gaps.push_back(steps[i] - steps[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    char text[96];
    std::snprintf(text, sizeof text, " %.1f %.1f %.1f",
                  static_cast<double>(steps.size()) * 1000.0 / steps_ms,
                  gaps.empty() ? -1.0 : gaps[gaps.size() / 2], gaps.empty() ? -1.0 : gaps.back());
    step_figures = text;
  }
  if (painted && watch_change) {
    // The rest of the first frame may still be on its way: the reference is taken a moment on.
    usleep(100 * 1000);
    const unsigned long first = PixelAt(display, root, change_x, change_y);
    if (WaitForScreen(display, damage_event, NowMs() + kTimeoutMs,
                      [&] { return PixelAt(display, root, change_x, change_y) != first; })) {
      change_ms = NowMs() - start;
    }
  }
  std::printf("%d %.1f %.1f%s\n", static_cast<int>(pid), frame_ms, change_ms, step_figures.c_str());
  XCloseDisplay(display);
  return 0;
}
