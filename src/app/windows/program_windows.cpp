// The program entry on Windows: the Win32 backends for windows, desktop, sound and processes.

#include <exception>
#include <memory>

#include "app/product.h"
#include "app/program.h"
#include "app/program_entry.h"
#include "app/settings_file.h"
#include "audio/background_music.h"
#include "platform/clock.h"
#include "platform/package_path.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_display.h"
#include "platform/win32/win32_end_requests.h"
#include "platform/win32/win32_fatal_error.h"
#include "platform/win32/win32_instance_guard.h"
#include "platform/win32/win32_mci_music_device.h"
#include "platform/win32/win32_process_launcher.h"
#include "platform/win32/win32_program_file.h"
#include "platform/win32/win32_settings_path.h"
#include "platform/win32/win32_system_info.h"
#include "platform/win32/win32_video.h"
#include "platform/win32/win32_wave_output.h"
#include "ui/application.h"

namespace vonkel::app {

int RunProgram() {
  platform::Win32EndRequests end_requests;
  auto system = std::make_shared<platform::Win32SystemInfo>();
  platform::InstallSystemInfo(system);
  try {
    // The music cache's limit has no use here: MCI plays the tracks as they are.
    const std::string settings_file = platform::Win32SettingsFilePath();
    const Settings settings =
        settings_file.empty() ? Settings{} : LoadSettingsTellingProblems(settings_file);
    platform::SteadyClock clock;
    platform::Win32Video video;
    ui::Application app(video, clock);
    end_requests.SetHandler([&app] { RequestMainWindowClose(app); });
    video.on_session_end = [&app](bool ending_now) {
      RequestMainWindowClose(app);
      // The process may be ended once the window has answered: close before answering.
      if (ending_now) {
        while (!app.terminated()) app.ProcessOne();
      }
    };
    platform::Win32Desktop desktop;
    platform::Win32InstanceGuard guard;
    DefineHandCursor(video);
    platform::Win32WaveOutput wave_output;
    platform::Win32MciMusicDevice music(
        [&app](std::function<void()> work) { app.Post(std::move(work)); });
    audio::ClockSeededRandom random;
    platform::Win32ProcessLauncher launcher;
    platform::Win32Display display;
    Services services{desktop, *system, wave_output, music, random, launcher, display};
    services.operating_system_folder = platform::WithTrailingSeparator(system->WindowsFolder());
    services.system_folder = platform::WithTrailingSeparator(system->SystemFolder());
    services.volume_control_file_name = platform::kWindowsVolumeControlFileName;
    const int code = RunMenuProgram(app, services, guard, platform::ProgramFileName(), settings);
    video.on_session_end = nullptr;
    end_requests.SetHandler(nullptr);
    end_requests.Finished();
    return code;
  } catch (const std::exception& error) {
    platform::ReportFatalError(kApplicationTitle, error.what());
    return 1;
  }
}

}  // namespace vonkel::app
