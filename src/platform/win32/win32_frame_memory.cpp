#include <new>

#include "platform/frame_memory.h"

namespace vonkel::platform {

// Large pages on Windows need a privilege a child's account does not have: the heap it is.
void* AllocateSystemFrameMemory(std::size_t bytes, bool) {
  return ::operator new(bytes);
}

void FreeSystemFrameMemory(void* memory, std::size_t) {
  ::operator delete(memory);
}

}  // namespace vonkel::platform
