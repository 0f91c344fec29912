#pragma once
// The window system's connection behind an SDL window. Kept apart because the window system's
// headers define names (CursorShape, None ...) that clash with the program's own.

#include <SDL.h>

namespace vonkel::platform {

// The descriptor of the X connection SDL draws `window` through; -1 for other video drivers.
int WindowSystemConnectionFd(SDL_Window* window);

}  // namespace vonkel::platform
