#include "platform/x11/x11_input.h"

#include <X11/keysym.h>

#include <cstdlib>

#include "platform/video.h"

namespace vonkel::platform {

int KeyCodeOfKeysym(KeySym keysym) {
  switch (keysym) {
    case XK_BackSpace:
      return kKeyBackspace;
    case XK_Tab:
    case XK_ISO_Left_Tab:
      return kKeyTab;
    case XK_Return:
    case XK_KP_Enter:
      return kKeyEnter;
    case XK_Escape:
      return kKeyEscape;
    case XK_space:
      return kKeySpace;
    case XK_Delete:
    case XK_KP_Delete:
      return kKeyDelete;
    case XK_Left:
    case XK_KP_Left:
      return kKeyLeft;
    case XK_Right:
    case XK_KP_Right:
      return kKeyRight;
    case XK_F4:
      return kKeyF4;
    default:
      break;
  }
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<int>('A' + (keysym - XK_a));
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<int>('A' + (keysym - XK_A));
  if (keysym >= XK_0 && keysym <= XK_9) return static_cast<int>('0' + (keysym - XK_0));
  return 0;
}

unsigned ModifiersOfState(unsigned state) {
  unsigned modifiers = 0;
  if (state & ShiftMask) modifiers |= kModShift;
  if (state & ControlMask) modifiers |= kModCtrl;
  if (state & Mod1Mask) modifiers |= kModAlt;
  return modifiers;
}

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

std::string TypedText(const std::string& looked_up) {
  std::string text;
  for (char c : looked_up) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) continue;
    text.push_back(c);
  }
  return text;
}

int ClickCounter::Press(int button, Time time, int x, int y) {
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
