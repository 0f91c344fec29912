/*
 * Keeps one small text file per X display that says which desktop changes a run has made, so that
 * a later start can undo them. X11DesktopRecord gathers the changes in memory and rewrites the
 * whole file when a new one is reported. The formatter and the parser are two halves of one format
 * and must change together. Restoring goes by the recorded owner: its changes are put back only
 * when it no longer runs and the machine has not restarted since.
 */
#include "platform/x11/x11_desktop_record.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/x11/x11_desktop.h"
#include "platform/x11/xrandr_display.h"

namespace vonkel::platform {
namespace {

// The parser compares this line whole, so with another number here, records already on disk count
// as damaged and the next start deletes them without restoring.
constexpr std::string_view kFirstLine = "vonkel desktop record 1";

// Longest the next start waits for the window manager to take a panel it showed again, so that
// the new run finds that panel among the managed ones.
constexpr std::chrono::milliseconds kManagedWait{1000};

std::string DisplayOrDefault(const std::string& display_name) {
  if (!display_name.empty()) return display_name;
  const char* display = std::getenv("DISPLAY");
  return display != nullptr ? display : "";
}

}  // namespace

std::string FormatDesktopChanges(const DesktopChanges& changes) {
  std::ostringstream out;
  out << kFirstLine << '\n';
  // The parser splits at whitespace, so an empty boot is written as "-"; otherwise the third field
  // would be missing and the whole record refused.
  out << "owner " << changes.owner.process << ' ' << changes.owner.started << ' '
      << (changes.owner.boot.empty() ? "-" : changes.owner.boot) << '\n';
  if (changes.panels_hidden) out << "panels hidden\n";
  if (changes.buttons_swapped)
    out << "buttons " << (*changes.buttons_swapped ? "swapped" : "normal") << '\n';
  if (changes.before_switch) {
    const DesktopAtStart& before = *changes.before_switch;
    const DisplayValues& v = before.values;
    out << "values " << v.refresh << ' ' << v.width << ' ' << v.height << ' ' << v.bits << '\n';
    if (before.mode) {
      const DisplayModeRecord& m = *before.mode;
      out << "mode " << m.bits << ' ' << m.width << ' ' << m.height << ' ' << m.frequency << ' '
          << m.orientation << ' ' << m.backend_id << '\n';
    }
  }
  return out.str();
}

std::optional<DesktopChanges> ParseDesktopChanges(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string line;
  if (!std::getline(in, line) || line != kFirstLine) return std::nullopt;
  DesktopChanges changes;
  bool has_owner = false;
  std::optional<DisplayValues> values;
  std::optional<DisplayModeRecord> mode;
  // Lines may come in any order, and a repeated key overwrites the earlier one. An unknown key
  // refuses the whole record, and so does a blank line, whose empty key matches no branch.
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key, rest;
    fields >> key;
    bool good = true;
    if (key == "owner") {
      good = static_cast<bool>(fields >> changes.owner.process >> changes.owner.started >>
                               changes.owner.boot) &&
             changes.owner.process > 0;
      if (changes.owner.boot == "-") changes.owner.boot.clear();
      has_owner = good;
    } else if (key == "panels") {
      good = (fields >> rest) && rest == "hidden";
      changes.panels_hidden = good;
    } else if (key == "buttons") {
      good = (fields >> rest) && (rest == "swapped" || rest == "normal");
      if (good) changes.buttons_swapped = rest == "swapped";
    } else if (key == "values") {
      DisplayValues v;
      good = static_cast<bool>(fields >> v.refresh >> v.width >> v.height >> v.bits);
      if (good) values = v;
    } else if (key == "mode") {
      DisplayModeRecord m;
      good = static_cast<bool>(fields >> m.bits >> m.width >> m.height >> m.frequency >>
                               m.orientation >> m.backend_id);
      if (good) mode = m;
    } else {
      good = false;
    }
    // Anything left on the line after the expected fields counts as damage: "panels hidden now" is
    // refused because "now" can still be read.
    if (!good || (fields >> rest)) return std::nullopt;
  }
  if (!has_owner) return std::nullopt;
  // The restore compares the current values with the recorded ones before it applies the mode, so
  // a mode without values cannot be used.
  if (mode && !values) return std::nullopt;
  if (values) changes.before_switch = DesktopAtStart{mode, *values};
  return changes;
}

std::string DesktopRecordName(const std::string& display_name) {
  std::string display = DisplayOrDefault(display_name);
  // ":0.1" and ":0" are one display: the screen number goes.
  const std::size_t colon = display.rfind(':');
  // The search starts at the last colon, so dots in a host name stay: "my.host:0.1" is cut to
  // "my.host:0" and becomes "vonkel-desktop-my.host_0.state".
  const std::size_t dot = display.find('.', colon == std::string::npos ? 0 : colon);
  if (colon != std::string::npos && dot != std::string::npos) display.resize(dot);
  std::string name = "vonkel-desktop-";
  for (char c : display) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    // A slash becomes '_' too, so the display name cannot lead to another folder.
    name += plain ? c : '_';
  }
  return name + ".state";
}

X11DesktopRecord::X11DesktopRecord(const std::string& display_name, PrivateStateFolder folder)
    : folder_(std::move(folder)), name_(DesktopRecordName(display_name)) {
  if (std::optional<ProcessIdentity> self = ThisProcessIdentity()) {
    changes_.owner = *self;
  } else {
    // Without a full identity the record still carries the process number, which the parser wants
    // above zero and the restore uses to find the hidden panels.
    changes_.owner.process = getpid();
  }
}

void X11DesktopRecord::PanelsHidden() {
  if (changes_.panels_hidden) return;
  changes_.panels_hidden = true;
  Write();
}

void X11DesktopRecord::ButtonsSet(bool swapped) {
  // An empty optional equals neither true nor false, so the first call is written even when it
  // sets the normal meaning.
  if (changes_.buttons_swapped == swapped) return;
  changes_.buttons_swapped = swapped;
  Write();
}

void X11DesktopRecord::ModeSwitched(const DesktopAtStart& before) {
  if (changes_.before_switch) return;
  changes_.before_switch = before;
  Write();
}

void X11DesktopRecord::Clear() {
  // Only this run's own record: a second copy that changed nothing leaves the first's alone.
  if (!written_) return;
  folder_.Remove(name_);
  written_ = false;
}

void X11DesktopRecord::Write() {
  if (!folder_.usable()) return;
  // The write stands left of || so that it runs each time; the other way round, nothing would be
  // written after the first success. Once true, the flag survives a failed write, so Clear still
  // removes the earlier file.
  written_ = folder_.Write(name_, FormatDesktopChanges(changes_)) || written_;
}

bool RestoreWhatADeadRunLeft(const std::string& display_name, const PrivateStateFolder& folder) {
  if (!folder.usable()) return false;
  const std::string name = DesktopRecordName(display_name);
  const std::optional<std::string> text = folder.Read(name);
  if (!text) return false;
  const std::optional<DesktopChanges> changes = ParseDesktopChanges(*text);
  // This comes before any removal, because the file of a run that is still going must stay for
  // that run's own use.
  if (changes && StillRunning(changes->owner)) return false;
  // A damaged record, or one from before the machine last started (that desktop is long gone),
  // leaves nothing to put back.
  if (!changes || changes->owner.boot != ThisBoot()) {
    folder.Remove(name);
    return false;
  }
  bool restored = false;
  if (changes->before_switch && changes->before_switch->mode) {
    XRandrDisplay display(display_name);
    // A display that already shows the recorded values is not switched again, and then the mode
    // does not count as put back.
    if (display.connected() && display.CurrentValues() != changes->before_switch->values) {
      restored |= display.Apply(*changes->before_switch->mode) == DisplayChange::kSwitched;
    }
  }
  // Either change leads to both repairs, and a recorded "normal" counts as a change as well.
  if (changes->panels_hidden || changes->buttons_swapped.has_value()) {
    X11Desktop desktop(display_name);
    if (desktop.connected()) {
      const std::vector<unsigned long> shown = desktop.ShowPanelsHiddenBy(changes->owner.process);
      desktop.RestoreMouseButtons();
      desktop.WaitUntilManaged(shown, kManagedWait);
      restored = true;
    }
  }
  // The record goes even when the display could not be reached or the mode not applied, so a
  // restore is attempted once and not at each start.
  folder.Remove(name);
  return restored;
}

void ForgetRecordOf(const std::string& display_name, long owner, const PrivateStateFolder& folder) {
  const std::string name = DesktopRecordName(display_name);
  const std::optional<std::string> text = folder.Read(name);
  if (!text) return;
  const std::optional<DesktopChanges> changes = ParseDesktopChanges(*text);
  // A record that names another process, or one that cannot be parsed, stays where it is.
  if (changes && changes->owner.process == owner) folder.Remove(name);
}

}  // namespace vonkel::platform
