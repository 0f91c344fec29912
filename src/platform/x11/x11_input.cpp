/*
 * Turns what X reports about keys, text and mouse presses into the program's own terms. The key
 * and text functions keep no state; ClickCounter remembers the previous press and needs to be told
 * of presses in the order they happen.
 */
#include "platform/x11/x11_input.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>

#include "platform/utf8_text.h"
#include "platform/video.h"

namespace vonkel::platform {

Key KeyOfKeysym(KeySym keysym) {
  switch (keysym) {
    case XK_BackSpace:
      return Key::kBackspace;
    case XK_Tab:
    case XK_ISO_Left_Tab:
      return Key::kTab;
    case XK_Return:
    case XK_KP_Enter:
      return Key::kEnter;
    case XK_Escape:
      return Key::kEscape;
    case XK_space:
      return Key::kSpace;
    case XK_Delete:
    case XK_KP_Delete:
      return Key::kDelete;
    case XK_Left:
    case XK_KP_Left:
      return Key::kLeft;
    case XK_Right:
    case XK_KP_Right:
      return Key::kRight;
    case XK_F4:
      return Key::kF4;
    default:
      break;
  }
  // The keysyms of ASCII letters and digits are their characters.
  if ((keysym >= XK_a && keysym <= XK_z) || (keysym >= XK_A && keysym <= XK_Z) ||
      (keysym >= XK_0 && keysym <= XK_9)) {
    return KeyOfCharacter(static_cast<char32_t>(keysym));
  }
  return Key::kNone;
}

// Alt is taken to be Mod1; other bits, such as Caps Lock, are dropped, so Shift with Caps Lock
// gives just kModShift.
unsigned ModifiersOfState(unsigned state) {
  unsigned modifiers = 0;
  if (state & ShiftMask) modifiers |= kModShift;
  if (state & ControlMask) modifiers |= kModCtrl;
  if (state & Mod1Mask) modifiers |= kModAlt;
  return modifiers;
}

// X gives an event's state as it was just before the event, so a press of Shift itself lacks
// ShiftMask; the key's own bit comes from here.
unsigned ModifierOfKeysym(KeySym keysym) {
  switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R:
      return kModShift;
    case XK_Control_L:
    case XK_Control_R:
      return kModCtrl;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
      return kModAlt;
    default:
      return 0;
  }
}

namespace {
bool IsControl(char32_t character) {
  return character < 0x20 || character == 0x7F;
}
}  // namespace

std::u32string TypedCharactersOfUtf8(std::string_view utf8) {
  std::u32string characters = CodePointsOfUtf8(utf8);
  std::erase_if(characters, IsControl);
  return characters;
}

std::u32string TypedCharactersOfLatin1(std::string_view latin1) {
  // Latin-1's bytes are the first 256 code points.
  std::u32string characters;
  for (const char byte : latin1) {
    // Where char is signed, a direct conversion would turn byte 0xE9 into 0xFFFFFFE9 instead of
    // code point 0xE9.
    const char32_t character = static_cast<unsigned char>(byte);
    if (!IsControl(character)) characters.push_back(character);
  }
  return characters;
}

int ClickCounter::Press(int button, Time time, int x, int y) {
  // Time is unsigned, so without the order check an earlier time would wrap to a huge difference.
  // Each press is compared with the one before it, not with the first: three close presses give 1,
  // 2, 3, and another button starts again at 1.
  const bool again = count_ > 0 && button == button_ && time >= time_ &&
                     time - time_ <= kDoubleClickMs && std::abs(x - x_) <= kDoubleClickRadius &&
                     std::abs(y - y_) <= kDoubleClickRadius;
  count_ = again ? count_ + 1 : 1;
  button_ = button;
  time_ = time;
  x_ = x;
  y_ = y;
  return count_;
}

}  // namespace vonkel::platform
