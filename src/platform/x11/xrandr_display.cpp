#include "platform/x11/xrandr_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace vonkel::platform {
namespace {

using XDisplay = ::Display;

// Counts the X errors of one connection while it lives, so that a refused request cannot end
// the process; errors of other connections go on to the handler that was in force before.
// (The shared trap's header names Xlib's Display unqualified, which means platform::Display in
// this file, so it cannot be used here.)
class ErrorCount {
 public:
  explicit ErrorCount(XDisplay* display) : display_(display) {
    SyncIfAwaited();  // earlier requests' errors belong to whoever sent them
    outer_ = active_;
    active_ = this;
    previous_ = XSetErrorHandler(&ErrorCount::Handle);
  }
  ~ErrorCount() {
    SyncIfAwaited();
    XSetErrorHandler(previous_);
    active_ = outer_;
  }
  ErrorCount(const ErrorCount&) = delete;
  ErrorCount& operator=(const ErrorCount&) = delete;

  // Waits for the server to answer every request sent so far; true when any failed.
  bool Failed() {
    SyncIfAwaited();
    return errors_ > 0;
  }

 private:
  // Once the answer to the latest request is in, so is every error before it: a query that
  // waited for its reply needs no further round trip.
  void SyncIfAwaited() {
    if (XNextRequest(display_) - 1 != XLastKnownRequestProcessed(display_)) XSync(display_, False);
  }

  static int Handle(XDisplay* display, XErrorEvent* error) {
    // The innermost count for the connection takes the error. Returning lets the program go on,
    // where Xlib's default handler would exit.
    for (ErrorCount* count = active_; count != nullptr; count = count->outer_) {
      if (count->display_ == display) {
        ++count->errors_;
        return 0;
      }
    }
    // The previous_ of a nested count is Handle itself, and calling that would recurse without
    // end. The walk therefore goes on to the outermost count, whose previous_ is the handler from
    // outside.
    XErrorHandler foreign = nullptr;
    for (ErrorCount* count = active_; count != nullptr; count = count->outer_) {
      foreign = count->previous_;
    }
    return foreign != nullptr ? foreign(display, error) : 0;
  }

  static inline ErrorCount* active_ = nullptr;
  XDisplay* display_;
  ErrorCount* outer_ = nullptr;
  XErrorHandler previous_ = nullptr;
  int errors_ = 0;
};

// Each kind of RandR reply has a free function of its own; as unique_ptr deleters they also run on
// the early returns below.
struct FreeResources {
  void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
struct FreeOutputInfo {
  void operator()(XRROutputInfo* info) const { XRRFreeOutputInfo(info); }
};
struct FreeCrtcInfo {
  void operator()(XRRCrtcInfo* info) const { XRRFreeCrtcInfo(info); }
};
using Resources = std::unique_ptr<XRRScreenResources, FreeResources>;
using OutputInfo = std::unique_ptr<XRROutputInfo, FreeOutputInfo>;
using CrtcInfo = std::unique_ptr<XRRCrtcInfo, FreeCrtcInfo>;

// A connected output and the crtc that lights it.
struct LitOutput {
  // Kept beside the info because XRROutputInfo does not carry its own id, which the comparison
  // with the primary output needs.
  RROutput id = None;
  OutputInfo output;
  CrtcInfo crtc;
};

Window Root(XDisplay* display) {
  return DefaultRootWindow(display);
}

// The root window's size as the server has it now (Xlib's own copy lags after a change).
bool RootSize(XDisplay* display, int* width, int* height) {
  Window root_return;
  int x, y;
  unsigned int w, h, border, depth;
  // On failure the caller's width and height stay untouched, so defaults set beforehand survive.
  if (XGetGeometry(display, Root(display), &root_return, &x, &y, &w, &h, &border, &depth) == 0) {
    return false;
  }
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

// Bits per pixel of the root depth (depth 24 is stored in 32-bit pixels).
int RootBitsPerPixel(XDisplay* display) {
  const int depth = DefaultDepth(display, DefaultScreen(display));
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  // Stands as the answer when the server lists no format for this depth.
  int bits = depth;
  for (int i = 0; i < count; ++i) {
    if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
  }
  if (formats != nullptr) XFree(formats);
  return bits;
}

// The result points into `resources` and is valid only while that lives; null when the id is not
// listed.
const XRRModeInfo* FindMode(const XRRScreenResources& resources, RRMode id) {
  for (int i = 0; i < resources.nmode; ++i) {
    if (resources.modes[i].id == id) return &resources.modes[i];
  }
  return nullptr;
}

// Divides the dot clock by the dots in one frame and rounds to whole hertz: 148500000 / (2200 *
// 1125) = 60. Double scan draws each line twice, and interlacing sends half the lines per field,
// so 74250000 / (2200 * 562.5) also gives 60.
std::uint32_t RefreshHz(const XRRModeInfo& mode) {
  double lines = mode.vTotal;
  if (mode.modeFlags & RR_DoubleScan) lines *= 2;
  if (mode.modeFlags & RR_Interlace) lines /= 2;
  // A mode without timings gives 0 instead of a division by zero.
  if (mode.hTotal == 0 || lines == 0) return 0;
  return static_cast<std::uint32_t>(std::lround(mode.dotClock / (mode.hTotal * lines)));
}

// A Rotation is a set of bits that may include reflections, so the quarter turns are tested with a
// mask and not by equality.
bool Sideways(Rotation rotation) {
  return (rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
}

// The size a mode takes on the screen under the crtc's rotation.
void ShownSize(const XRRModeInfo& mode, Rotation rotation, int* width, int* height) {
  *width = static_cast<int>(Sideways(rotation) ? mode.height : mode.width);
  *height = static_cast<int>(Sideways(rotation) ? mode.width : mode.height);
}

// The right and bottom edges are excluded, so neighbours do not both claim a point: with two
// outputs 1920 wide side by side, x = 1920 belongs to the second only.
bool Contains(const XRRCrtcInfo& crtc, ScreenPoint point) {
  return point.x >= crtc.x && point.y >= crtc.y &&
         point.x < crtc.x + static_cast<int>(crtc.width) &&
         point.y < crtc.y + static_cast<int>(crtc.height);
}

}  // namespace

// The lit outputs as one configuration of the server has them. RandR stamps every change of a
// crtc or an output, so while its stamps stay the same the outputs need not be asked again.
struct XRandrLitOutputs {
  Time set_time = CurrentTime;
  Time config_time = CurrentTime;
  bool known = false;
  std::vector<LitOutput> outputs;
};

namespace {

const std::vector<LitOutput>& LitOutputsOf(XDisplay* display, XRRScreenResources* resources,
                                           XRandrLitOutputs& known) {
  if (known.known && known.set_time == resources->timestamp &&
      known.config_time == resources->configTimestamp) {
    return known.outputs;
  }
  known.outputs.clear();
  for (int i = 0; i < resources->noutput; ++i) {
    OutputInfo output(XRRGetOutputInfo(display, resources, resources->outputs[i]));
    if (!output || output->connection != RR_Connected || output->crtc == None) continue;
    CrtcInfo crtc(XRRGetCrtcInfo(display, resources, output->crtc));
    if (!crtc || crtc->mode == None) continue;
    known.outputs.push_back({resources->outputs[i], std::move(output), std::move(crtc)});
  }
  known.set_time = resources->timestamp;
  known.config_time = resources->configTimestamp;
  known.known = true;
  return known.outputs;
}

// The output that shows `point`; else the primary display: the output RandR calls primary,
// or, when none is, the one at the desktop's top left corner; else the first one that is lit.
const LitOutput* ChooseOutput(XDisplay* display, XRRScreenResources* resources,
                              XRandrLitOutputs& known, std::optional<ScreenPoint> point) {
  if (resources == nullptr) return nullptr;
  const std::vector<LitOutput>& lit = LitOutputsOf(display, resources, known);
  if (lit.empty()) return nullptr;
  auto chosen = lit.end();
  if (point) {
    chosen = std::find_if(lit.begin(), lit.end(), [&](const LitOutput& candidate) {
      return Contains(*candidate.crtc, *point);
    });
  }
  if (chosen == lit.end()) {
    const RROutput primary = XRRGetOutputPrimary(display, Root(display));
    chosen = std::find_if(lit.begin(), lit.end(),
                          [&](const LitOutput& candidate) { return candidate.id == primary; });
  }
  if (chosen == lit.end()) {
    chosen = std::find_if(lit.begin(), lit.end(), [](const LitOutput& candidate) {
      return candidate.crtc->x == 0 && candidate.crtc->y == 0;
    });
  }
  if (chosen == lit.end()) chosen = lit.begin();
  return &*chosen;
}

// The size is the one seen on the screen: under a quarter turn a 1920x1080 mode is recorded as
// 1080x1920. backend_id holds the RandR mode id, by which Apply finds the mode again.
DisplayModeRecord RecordOf(const XRRModeInfo& mode, const XRRCrtcInfo& crtc, int bits) {
  int width, height;
  ShownSize(mode, crtc.rotation, &width, &height);
  return {.bits = static_cast<std::uint32_t>(bits),
          .width = static_cast<std::uint32_t>(width),
          .height = static_cast<std::uint32_t>(height),
          .frequency = RefreshHz(mode),
          .orientation = static_cast<std::int16_t>(crtc.x),
          .backend_id = mode.id};
}

// The screen size that holds every lit crtc once `changed` shows a mode of the given size.
void FittingScreenSize(XDisplay* display, XRRScreenResources* resources, RRCrtc changed,
                       int changed_width, int changed_height, int* width, int* height) {
  *width = 0;
  *height = 0;
  // Takes the furthest right and bottom edges, with every crtc left at its position. With one 1920
  // wide at x = 0 and one 1280 wide at x = 1920, narrowing the first to 1280 still needs a width
  // of 3200.
  for (int i = 0; i < resources->ncrtc; ++i) {
    CrtcInfo crtc(XRRGetCrtcInfo(display, resources, resources->crtcs[i]));
    if (!crtc || crtc->mode == None) continue;
    const bool is_changed = resources->crtcs[i] == changed;
    *width =
        std::max(*width, crtc->x + (is_changed ? changed_width : static_cast<int>(crtc->width)));
    *height =
        std::max(*height, crtc->y + (is_changed ? changed_height : static_cast<int>(crtc->height)));
  }
}

// Millimetres for a new screen size at the resolution the server reports now.
int Millimetres(int pixels, int reference_mm, int reference_pixels) {
  // Without a usable reference 96 dots per inch are assumed: 1920 pixels give 1920 * 254 / 960 =
  // 508 mm. The result is at least 1 in both cases.
  if (reference_mm <= 0 || reference_pixels <= 0) return std::max(1, pixels * 254 / 960);
  return std::max(1, static_cast<int>(std::lround(static_cast<double>(pixels) * reference_mm /
                                                  reference_pixels)));
}

}  // namespace

XRandrDisplay::XRandrDisplay(const std::string& display_name,
                             std::optional<ScreenPoint> window_point)
    : display_(XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str())),
      window_point_(window_point),
      lit_outputs_(std::make_unique<XRandrLitOutputs>()) {
  FindRandr();
}

XRandrDisplay::XRandrDisplay(XDisplay* connection)
    : display_(connection),
      owns_connection_(false),
      lit_outputs_(std::make_unique<XRandrLitOutputs>()) {
  FindRandr();
}

void XRandrDisplay::FindRandr() {
  if (display_ == nullptr) return;
  int event_base, error_base, major = 0, minor = 0;
  // Version 1.3 brought XRRGetScreenResourcesCurrent and XRRGetOutputPrimary, which the queries
  // rely on. The first reads what the server already knows, without a slow probe of the outputs.
  has_randr_ = XRRQueryExtension(display_, &event_base, &error_base) &&
               XRRQueryVersion(display_, &major, &minor) &&
               (major > 1 || (major == 1 && minor >= 3));
}

XRandrDisplay::~XRandrDisplay() {
  if (display_ != nullptr && owns_connection_) XCloseDisplay(display_);
}

DisplayValues XRandrDisplay::CurrentValues() {
  DisplayValues values;
  if (display_ == nullptr) return values;
  ErrorCount errors(display_);
  values.bits = RootBitsPerPixel(display_);
  if (has_randr_) {
    Resources resources(XRRGetScreenResourcesCurrent(display_, Root(display_)));
    const LitOutput* lit = ChooseOutput(display_, resources.get(), *lit_outputs_, window_point_);
    if (lit != nullptr) {
      const XRRModeInfo* mode = FindMode(*resources, lit->crtc->mode);
      values.refresh = mode != nullptr ? static_cast<std::int32_t>(RefreshHz(*mode)) : 0;
      values.width = static_cast<std::int32_t>(lit->crtc->width);
      values.height = static_cast<std::int32_t>(lit->crtc->height);
      return values;
    }
  }
  RootSize(display_, &values.width, &values.height);
  return values;
}

std::optional<ScreenArea> XRandrDisplay::ScreenAreaNow() {
  if (display_ == nullptr) return std::nullopt;
  ErrorCount errors(display_);
  if (has_randr_) {
    Resources resources(XRRGetScreenResourcesCurrent(display_, Root(display_)));
    const LitOutput* lit = ChooseOutput(display_, resources.get(), *lit_outputs_, window_point_);
    if (lit != nullptr) {
      return ScreenArea{lit->crtc->x, lit->crtc->y, static_cast<int>(lit->crtc->width),
                        static_cast<int>(lit->crtc->height)};
    }
  }
  ScreenArea area;
  if (!RootSize(display_, &area.width, &area.height)) return std::nullopt;
  return area;
}

std::vector<DisplayModeRecord> XRandrDisplay::Modes() {
  std::vector<DisplayModeRecord> modes;
  if (display_ == nullptr || !has_randr_) return modes;
  ErrorCount errors(display_);
  Resources resources(XRRGetScreenResourcesCurrent(display_, Root(display_)));
  if (!resources) return modes;
  const LitOutput* lit = ChooseOutput(display_, resources.get(), *lit_outputs_, window_point_);
  if (lit == nullptr) return modes;
  const int bits = RootBitsPerPixel(display_);
  for (int i = 0; i < lit->output->nmode; ++i) {
    const XRRModeInfo* mode = FindMode(*resources, lit->output->modes[i]);
    if (mode != nullptr) modes.push_back(RecordOf(*mode, *lit->crtc, bits));
  }
  return modes;
}

std::optional<DisplayModeRecord> XRandrDisplay::CurrentMode() {
  if (display_ == nullptr || !has_randr_) return std::nullopt;
  ErrorCount errors(display_);
  Resources resources(XRRGetScreenResourcesCurrent(display_, Root(display_)));
  if (!resources) return std::nullopt;
  const LitOutput* lit = ChooseOutput(display_, resources.get(), *lit_outputs_, window_point_);
  if (lit == nullptr) return std::nullopt;
  const XRRModeInfo* mode = FindMode(*resources, lit->crtc->mode);
  if (mode == nullptr) return std::nullopt;
  return RecordOf(*mode, *lit->crtc, RootBitsPerPixel(display_));
}

DisplayChange XRandrDisplay::Apply(const DisplayModeRecord& record) {
  if (display_ == nullptr || !has_randr_) return DisplayChange::kFailed;
  ErrorCount errors(display_);
  Resources resources(XRRGetScreenResourcesCurrent(display_, Root(display_)));
  if (!resources) return DisplayChange::kFailed;
  // Asked afresh and kept apart: what runs before the change may ask the display again.
  XRandrLitOutputs outputs_now;
  const LitOutput* lit = ChooseOutput(display_, resources.get(), outputs_now, window_point_);
  if (lit == nullptr) return DisplayChange::kFailed;
  const RRMode mode_id = static_cast<RRMode>(record.backend_id);
  const RRMode* offered_begin = lit->output->modes;
  const RRMode* offered_end = offered_begin + lit->output->nmode;
  const XRRModeInfo* mode = FindMode(*resources, mode_id);
  if (mode == nullptr || std::find(offered_begin, offered_end, mode_id) == offered_end) {
    return DisplayChange::kRefused;
  }

  int mode_width, mode_height;
  ShownSize(*mode, lit->crtc->rotation, &mode_width, &mode_height);
  int target_width, target_height;
  FittingScreenSize(display_, resources.get(), lit->output->crtc, mode_width, mode_height,
                    &target_width, &target_height);
  int min_width, min_height, max_width, max_height;
  if (!XRRGetScreenSizeRange(display_, Root(display_), &min_width, &min_height, &max_width,
                             &max_height)) {
    return DisplayChange::kFailed;
  }
  if (target_width > max_width || target_height > max_height) return DisplayChange::kRefused;
  target_width = std::max(target_width, min_width);
  target_height = std::max(target_height, min_height);
  int current_width, current_height;
  if (!RootSize(display_, &current_width, &current_height)) return DisplayChange::kFailed;

  // The screen must hold the crtc at every step: grow it before a larger mode, shrink it after a
  // smaller one. Xlib's copy of the size lags, but its ratio to the millimetres stays true.
  const int screen = DefaultScreen(display_);
  auto set_screen_size = [&](int width, int height) {
    XRRSetScreenSize(
        display_, Root(display_), width, height,
        Millimetres(width, DisplayWidthMM(display_, screen), DisplayWidth(display_, screen)),
        Millimetres(height, DisplayHeightMM(display_, screen), DisplayHeight(display_, screen)));
  };
  const int interim_width = std::max(current_width, target_width);
  const int interim_height = std::max(current_height, target_height);
  const bool grow_first = interim_width != current_width || interim_height != current_height;

  if (before_apply_) before_apply_();
  XGrabServer(display_);
  if (grow_first) set_screen_size(interim_width, interim_height);
  const Status status = XRRSetCrtcConfig(display_, resources.get(), lit->output->crtc, CurrentTime,
                                         lit->crtc->x, lit->crtc->y, mode_id, lit->crtc->rotation,
                                         lit->crtc->outputs, lit->crtc->noutput);
  const bool switched = status == RRSetConfigSuccess && !errors.Failed();
  if (switched && (target_width != interim_width || target_height != interim_height)) {
    set_screen_size(target_width, target_height);
  } else if (!switched && grow_first) {
    set_screen_size(current_width, current_height);
  }
  XUngrabServer(display_);
  const bool failed = errors.Failed();
  return switched && !failed ? DisplayChange::kSwitched : DisplayChange::kFailed;
}

}  // namespace vonkel::platform
