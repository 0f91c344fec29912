// The program entry on Linux: SDL for the windows, Xlib for the desktop, POSIX for the rest.

#include <malloc.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "app/program.h"
#include "app/program_entry.h"
#include "audio/background_music.h"
#include "platform/clock.h"
#include "platform/posix/posix_process_launcher.h"
#include "platform/posix/posix_system_info.h"
#include "platform/posix/signal_watcher.h"
#include "platform/sdl/sdl_deferred_audio.h"
#include "platform/sdl/sdl_video.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_instance_guard.h"
#include "platform/x11/xrandr_display.h"
#include "ui/application.h"

namespace vonkel::app {

int RunProgram() {
#ifdef __GLIBC__
  // Picture-sized buffers go back to the system when freed, so a picture let go while hidden
  // costs no memory; glibc would otherwise raise this bound to the largest buffer freed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  platform::SignalWatcher signals;
  auto system = std::make_shared<platform::PosixSystemInfo>();
  platform::InstallSystemInfo(system);
  try {
    platform::SteadyClock clock;
    platform::SdlVideo video;
    ui::Application app(video, clock);
    signals.SetHandler([&app](int) { RequestMainWindowClose(app); });
    platform::X11Desktop desktop;
    platform::X11InstanceGuard guard;
    DefineHandCursor(video);
    platform::DeferredSdlAudio sound(
        [&app](std::function<void()> work) { app.Post(std::move(work)); });
    // The sound device starts once the first picture is on the screen.
    app.Post([&sound] { sound.Open(); });
    audio::ClockSeededRandom random;
    platform::PosixProcessLauncher launcher;
    platform::XRandrDisplay display;
    Services services{desktop,  *system, sound.wave_output(), sound.music(), random,
                      launcher, display};
    const int code = RunMenuProgram(app, services, guard, platform::ProgramFileName());
    signals.SetHandler(nullptr);
    return code;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vonkel: %s\n", error.what());
    return 1;
  }
}

}  // namespace vonkel::app
