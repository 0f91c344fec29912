#pragma once
// Memory for whole-window pictures. A frame of 800x600 is nearly two megabytes, all of it
// touched by its first painting; where the system offers large pages, a frame gets one, so the
// first painting does not stop hundreds of times to be handed a fresh page. Fresh memory can
// still be slow to touch the first time (a virtual machine's host hands it over page by page),
// so the first window's frame can be prepared ahead by a thread that has time to spare. That
// one gets small pages: a large page is at times slow to come by (milliseconds, when it is new
// to a virtual machine's host), and small ones, touched ahead, cost the painting nothing.

#include <cstddef>

namespace vonkel::platform {

// Throws std::bad_alloc when there is no memory.
void* AllocateFrameMemory(std::size_t bytes);
// `bytes` as given when the memory was allocated.
void FreeFrameMemory(void* memory, std::size_t bytes);

// Allocates a frame of `bytes` and touches all of it on the calling thread; the next
// AllocateFrameMemory of exactly that size, on any thread, gets it. One frame is kept at most.
// Without memory nothing is prepared.
void PrepareFrameMemory(std::size_t bytes);
// Frees a prepared frame that nobody took.
void LetPreparedFrameMemoryGo();
// The size of the prepared frame waiting to be taken; 0 when there is none.
std::size_t PreparedFrameBytes();

// The system's own frame memory, behind the prepared frame (posix/ and win32/ give it), in
// large pages if `large_pages` and the system has them to spare.
void* AllocateSystemFrameMemory(std::size_t bytes, bool large_pages);
void FreeSystemFrameMemory(void* memory, std::size_t bytes);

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
