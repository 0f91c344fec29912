#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "platform/frame_memory.h"

namespace vonkel::platform {
namespace {

constexpr std::size_t kLargePage = 2 * 1024 * 1024;
// Smaller buffers (pictures of controls, cursors) come from the heap as usual.
constexpr std::size_t kSmallestFrame = 1024 * 1024;

std::size_t WholeLargePages(std::size_t bytes) {
  return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

}  // namespace

void* AllocateSystemFrameMemory(std::size_t bytes, bool large_pages) {
  if (bytes < kSmallestFrame) return ::operator new(bytes);
  const std::size_t size = WholeLargePages(bytes);
  // One large page extra, so that a boundary of one lies inside; the rest is given back.
  void* mapped =
      mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
  if (aligned > start) munmap(mapped, aligned - start);
  const std::uintptr_t end = start + size + kLargePage;
  if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
  // Only a wish: without large pages the memory works the same, page by page.
  if (large_pages) madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void FreeSystemFrameMemory(void* memory, std::size_t bytes) {
  if (memory == nullptr) return;
  if (bytes < kSmallestFrame) {
    ::operator delete(memory);
    return;
  }
  munmap(memory, WholeLargePages(bytes));
}

}  // namespace vonkel::platform
