/*
 * Checks the translation of SDL key codes and modifier masks into the program's own values by
 * passing constants straight to the two functions. The tests share no state, so their order does
 * not matter.
 */
#include "platform/sdl/sdl_input.h"

#include <gtest/gtest.h>

namespace vonkel::platform {
namespace {

// What SDL key events mean, without a display.

TEST(SdlInputTest, KeyCodesBecomeTheKeysTheProgramLooksAt) {
  // Both Enter keys map to one value, but keypad 1 gives kNone although the digits 0 and 9 have
  // keys. Codes without a counterpart, such as F5 or Shift by itself, must also give kNone.
  const struct {
    SDL_Keycode code;
    Key key;
  } cases[] = {
      {SDLK_BACKSPACE, Key::kBackspace},
      {SDLK_TAB, Key::kTab},
      {SDLK_RETURN, Key::kEnter},
      {SDLK_KP_ENTER, Key::kEnter},
      {SDLK_ESCAPE, Key::kEscape},
      {SDLK_SPACE, Key::kSpace},
      {SDLK_DELETE, Key::kDelete},
      {SDLK_LEFT, Key::kLeft},
      {SDLK_RIGHT, Key::kRight},
      {SDLK_F4, Key::kF4},
      {SDLK_a, Key::kA},
      {SDLK_t, Key::kT},
      {SDLK_z, Key::kZ},
      {SDLK_0, Key::kDigit0},
      {SDLK_9, Key::kDigit9},
      {SDLK_F5, Key::kNone},
      {SDLK_LSHIFT, Key::kNone},
      {SDLK_KP_1, Key::kNone},
      {SDLK_AT, Key::kNone},
      {SDLK_UNKNOWN, Key::kNone},
  };
  // EXPECT lets the loop go on after a mismatch, so the key name tells which row failed.
  for (const auto& c : cases) {
    EXPECT_EQ(KeyOfSdlKeycode(c.code), c.key) << SDL_GetKeyName(c.code);
  }
}

TEST(SdlInputTest, ModifiersAreShiftCtrlAndAltOnly) {
  // Left and right variants are mixed because SDL gives each side its own bit.
  EXPECT_EQ(ModifiersOfSdlState(KMOD_NONE), 0u);
  EXPECT_EQ(ModifiersOfSdlState(KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT),
            unsigned{kModShift | kModCtrl | kModAlt});
  // Caps Lock, Num Lock and the Windows key are no modifiers to the program.
  EXPECT_EQ(ModifiersOfSdlState(KMOD_CAPS | KMOD_NUM | KMOD_GUI | KMOD_RALT), unsigned{kModAlt});
}

}  // namespace
}  // namespace vonkel::platform
