#pragma once
// What X input events mean to the window layer: keys, modifiers, double clicks and typed text.
// Pure functions of the event's fields, so they are tested without a server.

#include <X11/X.h>
// X.h names a size query CursorShape; the program's pointer shapes go by that name.
#undef CursorShape

#include <string>
#include <string_view>

#include "platform/key.h"

namespace vonkel::platform {

// The program's key for a keysym; Key::kNone for a key the program does not look at.
Key KeyOfKeysym(KeySym keysym);

// Shift, Ctrl and Alt of an X event's modifier state, as platform::Modifier bits.
unsigned ModifiersOfState(unsigned state);

// The platform::Modifier bit a modifier key stands for (Shift, Ctrl or Alt); 0 for other keys.
unsigned ModifierOfKeysym(KeySym keysym);

// The characters a key press typed, as they should reach the window, from the input method's
// UTF-8 (malformed bytes left out) or, without one, from Latin-1 bytes. Control characters
// (Ctrl combinations, Backspace, Enter, Escape, Tab, NUL) are left out: they arrive as keys.
std::u32string TypedCharactersOfUtf8(std::string_view utf8);
std::u32string TypedCharactersOfLatin1(std::string_view latin1);

// Counts the presses of a double click: a press of the same button soon after the last one,
// near where it was, is the next click of it.
class ClickCounter {
 public:
  static constexpr Time kDoubleClickMs = 500;
  static constexpr int kDoubleClickRadius = 32;

  // The click count of this press: 1 for a new click, 2 for the second of a double click ...
  int Press(int button, Time time, int x, int y);

 private:
  int button_ = 0;
  Time time_ = 0;
  int x_ = 0, y_ = 0;
  int count_ = 0;
};

}  // namespace vonkel::platform
