// Starting the activity programs, the report program and the volume control.

#include "app/command_line.h"
#include "app/volume_control.h"
#include "menu/menu_window.h"
#include "platform/package_path.h"
#include "ui/application.h"

namespace vonkel::menu {

namespace {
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
}  // namespace

void MenuWindow::TileClicked(int tile) {
  pending_activity_ = language_ == 'A' ? kActivities[tile].afrikaans : kActivities[tile].english;
  // A second click within the delay does not restart it: the last tile clicked wins.
  launch_delay_.Start();
}

void MenuWindow::LaunchDelayElapsed() {
  launch_delay_.Stop();
  LaunchActivity(pending_activity_);
}

void MenuWindow::LaunchActivity(const std::string& relative_path) {
  if (child_running_) return;
  PauseMusicForChild();
  child_starter_.Start(folders_.package_folder + platform::NativeName(relative_path),
                       app::ActivityArguments(folders_.package_folder, learner_name_));
}

// Both report buttons, on the door screen and on the activity screen.
void MenuWindow::ReportButtonClicked() {
  if (child_running_) return;
  // Loaded without looking first: a missing cue ends the click with the file-open error.
  cue_player_.LoadFromFile(platform::ResolveCase(folders_.sound_effects_folder + "report.wav"));
  cue_player_.Play();
  if (music_) music_->HoldBack();
  child_starter_.Start(folders_.package_folder + platform::NativeName(kReportProgram),
                       app::ReportArguments(folders_.package_folder, learner_name_, language_));
}

void MenuWindow::ChildStarted() {
  child_running_ = true;
  Minimize();
}

void MenuWindow::RestoreAndRepaint() {
  Restore();
  InvalidateAll();
  PaintDirty();
}

void MenuWindow::ChildEnded() {
  child_running_ = false;
  RestoreAndRepaint();
  ResumeMusicAfterChild();
}

void MenuWindow::ChildFailedToStart() {
  ChildEnded();
}

void MenuWindow::VolumeButtonClicked() {
  const auto found = app::FindVolumeControl(
      platform::WithTrailingSeparator(services_.operating_system_folder),
      platform::WithTrailingSeparator(services_.system_folder),
      [](const std::string& path) { return platform::FindPackageFile(path).has_value(); },
      services_.volume_control_file_name);
  ui::MessageRequest message;
  message.caption = app().title;
  if (!found) {
    message.kind = ui::MessageKind::kWarning;
    message.text = "Volume control utility not found!";
    app().ShowMessage(message);
    return;
  }
  if (volume_control_running_) {
    message.kind = ui::MessageKind::kInformation;
    message.text = "Volume control allready loaded!";
    app().ShowMessage(message);
    return;
  }
  Minimize();
  volume_control_running_ = true;
  volume_control_starter_.Start(*found);
}

void MenuWindow::VolumeControlEnded() {
  volume_control_running_ = false;
  RestoreAndRepaint();
}

}  // namespace vonkel::menu
