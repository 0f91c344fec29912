// The program entry on Linux: Xlib for the windows and the desktop, SDL for the sound, POSIX for
// the rest.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "app/program.h"
#include "app/program_entry.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "audio/background_music.h"
#include "platform/clock.h"
#include "platform/posix/heap_release.h"
#include "platform/posix/posix_process_launcher.h"
#include "platform/posix/posix_program_file.h"
#include "platform/posix/posix_system_info.h"
#include "platform/posix/posix_volume_control.h"
#include "platform/posix/private_state_folder.h"
#include "platform/posix/signal_watcher.h"
#include "platform/posix/system_log.h"
#include "platform/sdl/sdl_deferred_audio.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_desktop_guardian.h"
#include "platform/x11/x11_desktop_record.h"
#include "platform/x11/x11_error_policy.h"
#include "platform/x11/x11_instance_guard.h"
#include "platform/x11/x11_video.h"
#include "platform/x11/xrandr_display.h"
#include "ui/application.h"

namespace vonkel::app {
namespace {

bool DisplayNamed() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && display[0] != '\0';
}

int Run(platform::X11DesktopGuardian* guardian) {
  platform::SignalWatcher signals;
  auto system = std::make_shared<platform::PosixSystemInfo>();
  platform::InstallSystemInfo(system);
  try {
    // Read before anything is shown: a wrong line is told of and the menu starts regardless.
    const Settings settings = LoadSettingsTellingProblems(VONKEL_SETTINGS_FILE);
    platform::SteadyClock clock;
    // Decoded on the other core while the window system starts.
    std::unique_ptr<ui::ArtworkDecodedAhead> first_screen = DecodeFirstScreenAhead();
    // Before the first window: no X error may end the program.
    platform::InstallX11ErrorPolicy();
    // The input method is wanted at the name screen at the earliest.
    platform::X11Video video("", platform::X11Video::InputMethod::kOpenLater);
    ui::Application app(video, clock);
    signals.SetHandler([&app](int) { RequestMainWindowClose(app); });
    // The services of the window thread share its connection to the server.
    platform::XRandrDisplay display(video.connection());
    video.set_live_screen_bounds([&display]() -> std::optional<platform::PixelRect> {
      std::optional<platform::ScreenArea> area = display.ScreenAreaNow();
      if (!area || area->width <= 0 || area->height <= 0) return std::nullopt;
      return platform::PixelRect{area->left, area->top, area->width, area->height};
    });
    platform::X11Desktop desktop(video.connection());
    // Panels and hot key are taken once the first picture is on the screen.
    desktop.DeferTakeOver();
    platform::X11InstanceGuard guard;
    // Every change is written down before it is made, for the next start should this run die
    // together with its guardian.
    platform::X11DesktopRecord record("", platform::PrivateStateFolder::ForThisUser());
    desktop.set_before_change([guardian, &record](platform::DesktopChange change) {
      if (guardian != nullptr) guardian->DesktopTakenOver();
      if (change == platform::DesktopChange::kPanelsHidden) {
        record.PanelsHidden();
      } else {
        record.ButtonsSet(change == platform::DesktopChange::kButtonsSwapped);
      }
    });
    display.set_before_apply([guardian, &record, &display, first = true]() mutable {
      if (guardian != nullptr) guardian->DisplayModeSwitched();
      if (!first) return;
      first = false;
      record.ModeSwitched({display.CurrentMode(), display.CurrentValues()});
    });
    platform::DeferredSdlAudio sound(
        [&app](std::function<void()> work) { app.Post(std::move(work)); },
        settings.music_cache_limit, platform::CueDeviceForSdlDriver());
    // The sound device, the input method and the hand pointer come once the first picture is
    // on the screen; the pictures decoded ahead are then held by the controls that show them.
    app.Post([&sound, &first_screen, &desktop, &video] {
      desktop.TakeOverNow();
      video.OpenInputMethod();
      DefineHandCursor(video);
      first_screen.reset();
      sound.Open();
    });
    audio::ClockSeededRandom random;
    platform::PosixProcessLauncher launcher;
    Services services{desktop,  *system, sound.wave_output(), sound.music(), random,
                      launcher, display};
    services.operating_system_folder = platform::kPosixOperatingSystemFolder;
    services.system_folder = platform::kPosixSystemFolder;
    services.volume_control_file_name = platform::kPosixVolumeControlFileName;
    services.tell_administrator = [](const std::string& message) {
      std::fprintf(stderr, "%s\n", message.c_str());
      platform::WriteSystemLog(message);
    };
    const int code = RunMenuProgram(app, services, guard, platform::ProgramFileName(), settings);
    // The menu window has undone its changes on its way out.
    if (code == 0 || code == kTeacherExitStatus) record.Clear();
    signals.SetHandler(nullptr);
    return code;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vonkel: %s\n", error.what());
    return 1;
  }
}

}  // namespace

int RunProgram() {
  platform::ReleaseLargeBuffersWhenFreed();
  if (!DisplayNamed()) {
    std::fputs("vonkel: no display to show the menu on (DISPLAY is not set)\n", stderr);
    return 1;
  }
  // What a run that died together with its guardian left changed is put back before the new
  // guardian records the display as this run finds it.
  platform::InstallX11ErrorPolicy();
  platform::RestoreWhatADeadRunLeft("", platform::PrivateStateFolder::ForThisUser());
  // Forked first, while the program has a single thread, and before anything is changed.
  std::unique_ptr<platform::X11DesktopGuardian> guardian = platform::X11DesktopGuardian::Start();
  const int code = Run(guardian.get());
  // Everything the menu changed has been undone by now; after an error the guardian checks.
  if (guardian != nullptr && (code == 0 || code == kTeacherExitStatus)) guardian->EndedNormally();
  return code;
}

}  // namespace vonkel::app
