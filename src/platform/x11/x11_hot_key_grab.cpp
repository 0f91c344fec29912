#include "platform/x11/x11_hot_key_grab.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <vector>

#include "platform/x11/x11_error_trap.h"
#include "platform/x11/x11_event_reader.h"

namespace vonkel::platform {
namespace {

// The modifier bit (Mod1Mask ... Mod5Mask) that carries `keysym`; 0 when none does.
unsigned ModifierMaskOf(Display* display, KeySym keysym) {
  KeyCode keycode = XKeysymToKeycode(display, keysym);
  if (keycode == 0) return 0;
  XModifierKeymap* map = XGetModifierMapping(display);
  if (map == nullptr) return 0;
  unsigned mask = 0;
  for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
    for (int i = 0; i < map->max_keypermod; ++i) {
      if (map->modifiermap[modifier * map->max_keypermod + i] == keycode) {
        mask = 1u << modifier;
        break;
      }
    }
  }
  XFreeModifiermap(map);
  return mask;
}

// Caps Lock and Num Lock change the modifier state of a key press; the combination must be
// caught whichever of them is on.
std::vector<unsigned> LockVariants(unsigned num_lock) {
  std::vector<unsigned> variants = {0, LockMask};
  if (num_lock != 0 && num_lock != LockMask) {
    variants.push_back(num_lock);
    variants.push_back(num_lock | LockMask);
  }
  return variants;
}

}  // namespace

std::unique_ptr<X11HotKeyGrab> X11HotKeyGrab::Start(const std::string& display_name) {
  Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
  if (display == nullptr) return nullptr;
  std::unique_ptr<X11HotKeyGrab> grab(new X11HotKeyGrab(display));
  grab->Grab();
  // From here on only the reader thread touches the connection, until the destructor stops it.
  X11HotKeyGrab* self = grab.get();
  grab->reader_ = std::make_unique<X11EventReader>(display, [self](const XEvent& event) {
    if (event.type == KeyPress) self->presses_.fetch_add(1);
  });
  if (!grab->reader_->Start()) grab->reader_.reset();
  return grab;
}

X11HotKeyGrab::X11HotKeyGrab(_XDisplay* display) : display_(display) {}

X11HotKeyGrab::~X11HotKeyGrab() {
  reader_.reset();
  {
    X11ErrorTrap trap(display_);
    XUngrabKey(display_, AnyKey, AnyModifier, DefaultRootWindow(display_));
  }
  XCloseDisplay(display_);
}

void X11HotKeyGrab::Grab() {
  KeyCode z = XKeysymToKeycode(display_, XK_z);
  if (z == 0) return;
  unsigned alt = ModifierMaskOf(display_, XK_Alt_L);
  if (alt == 0) alt = Mod1Mask;
  unsigned num_lock = ModifierMaskOf(display_, XK_Num_Lock);
  Window root = DefaultRootWindow(display_);
  // Another client holding the key makes the server answer BadAccess; the trap keeps that
  // from ending the process.
  X11ErrorTrap trap(display_);
  for (unsigned lock : LockVariants(num_lock)) {
    XGrabKey(display_, z, ControlMask | alt | lock, root, False, GrabModeAsync, GrabModeAsync);
  }
  held_ = !trap.Failed();
}

}  // namespace vonkel::platform
