#pragma once
// What SDL's key events mean to the window layer: the key and the modifiers held. Pure
// functions of the event's fields, so they are tested without a display.

#include <SDL.h>

#include "platform/key.h"

namespace vonkel::platform {

// The program's key for an SDL key code; Key::kNone for a key the program does not look at.
Key KeyOfSdlKeycode(SDL_Keycode key);

// Shift, Ctrl and Alt of SDL's modifier state, as platform::Modifier bits.
unsigned ModifiersOfSdlState(Uint16 state);

}  // namespace vonkel::platform
