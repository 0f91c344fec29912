/*
 * Asks SDL for the native handles behind a window and takes the X11 connection's descriptor from
 * them.
 */
#include "platform/sdl/sdl_window_connection.h"

#include <SDL_syswm.h>

namespace vonkel::platform {

int WindowSystemConnectionFd(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL checks this version to learn which structure layout the caller was built with, so it must
  // be set before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr) {
    return ConnectionNumber(info.info.x11.display);
  }
#endif
  return -1;
}

}  // namespace vonkel::platform
