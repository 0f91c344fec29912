#pragma once
// Memory for whole-window pictures. A frame of 800x600 is nearly two megabytes, all of it
// touched by its first painting; where the system offers large pages, a frame gets one, so the
// first painting does not stop hundreds of times to be handed a fresh page.

#include <cstddef>

namespace vonkel::platform {

// Throws std::bad_alloc when there is no memory.
void* AllocateFrameMemory(std::size_t bytes);
// `bytes` as given when the memory was allocated.
void FreeFrameMemory(void* memory, std::size_t bytes);

// For containers of frame pixels.
template <typename T>
struct FrameAllocator {
  using value_type = T;
  FrameAllocator() = default;
  template <typename U>
  FrameAllocator(const FrameAllocator<U>&) {}
  T* allocate(std::size_t count) { return static_cast<T*>(AllocateFrameMemory(count * sizeof(T))); }
  void deallocate(T* memory, std::size_t count) { FreeFrameMemory(memory, count * sizeof(T)); }
  template <typename U>
  bool operator==(const FrameAllocator<U>&) const {
    return true;
  }
};

}  // namespace vonkel::platform
