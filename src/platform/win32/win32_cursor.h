#pragma once
// Pointer pictures made from the program's own 32-bit pictures.

#include "platform/video.h"

namespace vonkel::platform {

// A cursor (HCURSOR) showing `picture` with its alpha, hot spot at (hot_x, hot_y); null when
// the system cannot make one. The caller destroys it with DestroyCursor.
void* CreateCursorFromPicture(const PixelView& picture, int hot_x, int hot_y);

}  // namespace vonkel::platform
