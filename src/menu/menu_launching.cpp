// Starting the activity programs, the report program and the volume control.

#include "menu/menu_launching.h"

#include <utility>

#include "app/command_line.h"
#include "app/volume_control.h"
#include "platform/package_path.h"
#include "ui/application.h"

namespace vonkel::menu {

namespace {
// One tile's program in both languages. The paths are written with backslashes and pass through
// platform::NativeName before use.
struct Activity {
  const char* afrikaans;
  const char* english;
};
// By tile tag, 1 to 6: the program's path relative to the package folder.
constexpr Activity kActivities[7] = {
    {"", ""},
    {"denke\\letterassos.exe", "thinking\\letterassoc.exe"},
    {"skrif\\skrif.exe", "writing\\writing.exe"},
    {"geheue\\geheuespel.exe", "memory\\memory.exe"},
    {"inkleurboek\\inkleurboek.exe", "colouringbook\\colourbook.exe"},
    {"wiskunde\\wiskunde.exe", "math\\math.exe"},
    {"lees\\lees.exe", "reading\\reading.exe"},
};
constexpr const char* kReportProgram = "report\\report.exe";
constexpr int kLaunchDelayMs = 500;
}  // namespace

// The visit and folders are held by reference, so a program starts with the values they have at
// that moment.
ChildPrograms::ChildPrograms(ui::Application& app, app::Services& services, const VisitState& visit,
                             const app::Folders& folders, MenuMusic& music,
                             ChildProgramEvents events)
    : app_(app),
      services_(services),
      visit_(visit),
      folders_(folders),
      music_(music),
      events_(std::move(events)),
      launch_delay_(app),
      child_starter_(app, services.launcher),
      volume_control_starter_(app, services.launcher) {
  launch_delay_.SetInterval(kLaunchDelayMs);
  launch_delay_.on_timer = [this] { LaunchDelayElapsed(); };
  child_starter_.on_started = [this] { events_.child_started(); };
  child_starter_.on_ended = [this] { ChildEnded(); };
  // A failed start takes the same path as an ended program, so music paused or held before the
  // start is resumed either way.
  child_starter_.on_start_failed = [this](const std::string&) { ChildEnded(); };
  volume_control_starter_.on_ended = [this] { events_.volume_control_ended(); };
  // A volume control that cannot be started gives the menu back at once.
  volume_control_starter_.on_start_failed = [this](const std::string&) {
    events_.volume_control_ended();
  };
}

// The tile indexes the table unchecked and must be 1 to 6. With language 'A', tile 3 gives
// "geheue\\geheuespel.exe"; any other language value gives "memory\\memory.exe".
void ChildPrograms::StartActivityOfTile(int tile) {
  pending_activity_ =
      visit_.language == 'A' ? kActivities[tile].afrikaans : kActivities[tile].english;
  launch_delay_.Start();
}

void ChildPrograms::LaunchDelayElapsed() {
  // Stopped first, so one click leads to one launch.
  launch_delay_.Stop();
  LaunchActivity(pending_activity_);
}

void ChildPrograms::LaunchActivity(const std::string& relative_path) {
  // Checked when the delay has elapsed, not at the click, so a program started in between makes
  // this launch lapse without a message. The flag belongs to the window, which hears of a start
  // through child_started.
  if (visit_.child_running) return;
  music_.PauseForChild();
  // The paths are joined without adding a separator, so package_folder must already end with one.
  child_starter_.Start(folders_.package_folder + platform::NativeName(relative_path),
                       app::ActivityArguments(folders_.package_folder, visit_.learner_name));
}

void ChildPrograms::StartReport() {
  if (visit_.child_running) return;
  music_.HoldForReport();
  child_starter_.Start(
      folders_.package_folder + platform::NativeName(kReportProgram),
      app::ReportArguments(folders_.package_folder, visit_.learner_name, visit_.language));
}

void ChildPrograms::ChildEnded() {
  events_.child_ended();
  music_.ResumeAfterChild();
}

void ChildPrograms::StartVolumeControl() {
  // The search comes before the check for a running volume control, so a missing utility is
  // reported even while visit_.volume_control_running is set.
  const auto found = app::FindVolumeControl(
      platform::WithTrailingSeparator(services_.operating_system_folder),
      platform::WithTrailingSeparator(services_.system_folder),
      [](const std::string& path) { return platform::FindPackageFile(path).has_value(); },
      services_.volume_control_file_name);
  ui::MessageRequest message;
  message.caption = app_.title;
  if (!found) {
    message.kind = ui::MessageKind::kWarning;
    message.text = "Volume control utility not found!";
    app_.ShowMessage(message);
    return;
  }
  if (visit_.volume_control_running) {
    message.kind = ui::MessageKind::kInformation;
    message.text = "Volume control allready loaded!";
    app_.ShowMessage(message);
    return;
  }
  // Announced before Start, because a failed start reports volume_control_ended, and that notice
  // must not come ahead of this one.
  events_.volume_control_starting();
  volume_control_starter_.Start(*found);
}

}  // namespace vonkel::menu
