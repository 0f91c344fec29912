#pragma once
// What a run of the program has changed on an X display (panels hidden, buttons swapped, the
// display mode switched), written down in a private file of the user's before each change, so
// that a run that died together with its guardian leaves enough behind for the next start to
// put the desktop back. The file goes when the run has undone its changes.

#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/private_state_folder.h"
#include "platform/posix/process_identity.h"
#include "platform/x11/x11_desktop_guardian.h"

namespace vonkel::platform {

struct DesktopChanges {
  ProcessIdentity owner;
  bool panels_hidden = false;
  // The meaning of the buttons the run set last; empty while it set none.
  std::optional<bool> buttons_swapped;
  // The display as it was before the run switched its mode; empty while it switched none.
  std::optional<DesktopAtStart> before_switch;

  bool operator==(const DesktopChanges&) const = default;
};

std::string FormatDesktopChanges(const DesktopChanges& changes);
// Nothing when `text` is not such a record.
std::optional<DesktopChanges> ParseDesktopChanges(std::string_view text);

// The record's file name for `display_name` ($DISPLAY when empty), without its screen number.
std::string DesktopRecordName(const std::string& display_name);

class X11DesktopRecord {
 public:
  // This run's record for the display in `folder`; records nothing when the folder is not usable.
  X11DesktopRecord(const std::string& display_name, PrivateStateFolder folder);
  X11DesktopRecord(const X11DesktopRecord&) = delete;
  X11DesktopRecord& operator=(const X11DesktopRecord&) = delete;

  void PanelsHidden();
  void ButtonsSet(bool swapped);
  // Only the first switch counts: `before` is the display the run found.
  void ModeSwitched(const DesktopAtStart& before);
  // The run has undone its changes: its record goes.
  void Clear();

 private:
  void Write();

  PrivateStateFolder folder_;
  std::string name_;
  DesktopChanges changes_;
  bool written_ = false;
};

// Puts back what a run that no longer runs left recorded for the display in `folder`, then
// forgets the record; a running run's record is left alone. True when something was put back.
bool RestoreWhatADeadRunLeft(const std::string& display_name, const PrivateStateFolder& folder);

// The record of `owner` goes, once its guardian has put the desktop back.
void ForgetRecordOf(const std::string& display_name, long owner, const PrivateStateFolder& folder);

}  // namespace vonkel::platform
