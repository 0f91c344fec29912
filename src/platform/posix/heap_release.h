#pragma once
// How the C library's heap gives freed memory back to the system.

namespace vonkel::platform {

// Picture-sized buffers go back to the system when freed, so that a picture let go while
// hidden costs no memory (glibc would otherwise raise its bound to the largest buffer freed).
// Does nothing with another C library.
void ReleaseLargeBuffersWhenFreed();

}  // namespace vonkel::platform
