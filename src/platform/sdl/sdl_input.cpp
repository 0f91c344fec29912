/*
 * Maps the key code and modifier state of an SDL key press to the program's own values, keeping no
 * state; SdlVideo::Translate calls both functions.
 */
#include "platform/sdl/sdl_input.h"

namespace vonkel::platform {

Key KeyOfSdlKeycode(SDL_Keycode key) {
  switch (key) {
    case SDLK_BACKSPACE:
      return Key::kBackspace;
    case SDLK_TAB:
      return Key::kTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::kEnter;
    case SDLK_ESCAPE:
      return Key::kEscape;
    case SDLK_SPACE:
      return Key::kSpace;
    case SDLK_DELETE:
      return Key::kDelete;
    case SDLK_LEFT:
      return Key::kLeft;
    case SDLK_RIGHT:
      return Key::kRight;
    case SDLK_F4:
      return Key::kF4;
    default:
      // SDL's key codes of letters and digits are their ASCII characters.
      if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9)) {
        return KeyOfCharacter(static_cast<char32_t>(key));
      }
      // Translate reports no event for a key press that ends here.
      return Key::kNone;
  }
}

unsigned ModifiersOfSdlState(Uint16 mod) {
  unsigned m = 0;
  // Each KMOD mask covers the left and right key, so either sets the bit; Caps Lock and Num Lock
  // are dropped.
  if (mod & KMOD_SHIFT) m |= kModShift;
  if (mod & KMOD_CTRL) m |= kModCtrl;
  if (mod & KMOD_ALT) m |= kModAlt;
  return m;
}

}  // namespace vonkel::platform
