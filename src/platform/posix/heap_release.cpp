/*
 * Pins at 128 KiB the size from which glibc maps a buffer separately.
 */
#include "platform/posix/heap_release.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace vonkel::platform {

void ReleaseLargeBuffersWhenFreed() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace vonkel::platform
