// Starting the activity programs, the report program and the volume control.

#include "app/command_line.h"
#include "app/file_names.h"
#include "app/volume_control.h"
#include "menu/mainmenuunit_v2.h"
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

void Tmenuform::TileClick(int tag) {
  pendingactivity = language == 'A' ? kActivities[tag].afrikaans : kActivities[tag].english;
  // A second click within the delay does not restart it: the last tile clicked wins.
  executetimer.Start();
}

void Tmenuform::executetimerTimer() {
  executetimer.Stop();
  LaunchActivity(pendingactivity);
}

void Tmenuform::LaunchActivity(const std::string& relative_path) {
  if (childbusy) return;
  PauseMusicForChild();
  AppExe.Command = appfolder + app::NativeName(relative_path);
  AppExe.Parameters = app::ActivityCommandLine(appfolder, learnername);
  AppExe.StartProgram();
}

void Tmenuform::reportbutClick() {
  StartReport();
}

void Tmenuform::verslagbut2Click() {
  StartReport();
}

void Tmenuform::StartReport() {
  if (childbusy) return;
  // Loaded without looking first: a missing cue ends the click with the file-open error.
  sound.LoadFromFile(fxfolder + "report.wav");
  sound.Play();
  if (music_) music_->set_musicresume(true);
  AppExe.Command = appfolder + app::NativeName(kReportProgram);
  AppExe.Parameters = app::ReportCommandLine(appfolder, learnername, language);
  AppExe.StartProgram();
}

void Tmenuform::AppExeAfterStart() {
  childbusy = true;
  Minimize();
}

void Tmenuform::RestoreAndRepaint() {
  Restore();
  InvalidateAll();
  PaintDirty();
}

void Tmenuform::AppExeFinished() {
  childbusy = false;
  RestoreAndRepaint();
  ResumeMusicAfterChild();
}

void Tmenuform::AppExeError() {
  AppExeFinished();
}

void Tmenuform::mutebutClick() {
  const auto found = app::FindVolumeControl(
      app::WithTrailingSeparator(services_.operating_system_folder),
      app::WithTrailingSeparator(services_.system_folder),
      [](const std::string& path) { return app::FileExists(path); },
      services_.volume_control_file_name);
  ui::MessageRequest message;
  message.caption = app().title;
  if (!found) {
    message.kind = ui::MessageKind::kWarning;
    message.text = "Volume control utility not found!";
    app().ShowMessage(message);
    return;
  }
  if (volumebusy) {
    message.kind = ui::MessageKind::kInformation;
    message.text = "Volume control allready loaded!";
    app().ShowMessage(message);
    return;
  }
  Minimize();
  volumebusy = true;
  volstarter.Command = *found;
  volstarter.StartProgram();
}

void Tmenuform::volstarterFinished() {
  volumebusy = false;
  RestoreAndRepaint();
}

}  // namespace vonkel::menu
