/*
 * Keeps at most one zeroed frame ready in a mutex-guarded slot. PrepareFrameMemory fills it,
 * AllocateFrameMemory empties it on an exact size match and otherwise asks the system, and
 * LetPreparedFrameMemoryGo frees what is left.
 */
#include "platform/frame_memory.h"

#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace vonkel::platform {
namespace {

// `bytes` is 0 whenever `memory` is null, which lets PreparedFrameBytes answer from `bytes` alone.
struct PreparedFrame {
  std::mutex lock;
  void* memory = nullptr;
  std::size_t bytes = 0;
};

PreparedFrame& Prepared() {
  static PreparedFrame prepared;
  return prepared;
}

}  // namespace

void* AllocateFrameMemory(std::size_t bytes) {
  PreparedFrame& prepared = Prepared();
  {
    const std::lock_guard<std::mutex> hold(prepared.lock);
    // A request of another size leaves the prepared frame waiting.
    if (prepared.memory != nullptr && prepared.bytes == bytes) {
      prepared.bytes = 0;
      // Emptying the slot under the lock makes the caller the sole owner.
      return std::exchange(prepared.memory, nullptr);
    }
  }
  return AllocateSystemFrameMemory(bytes, true);
}

void FreeFrameMemory(void* memory, std::size_t bytes) {
  FreeSystemFrameMemory(memory, bytes);
}

void PrepareFrameMemory(std::size_t bytes) {
  if (bytes == 0) return;
  void* memory = nullptr;
  try {
    memory = AllocateSystemFrameMemory(bytes, false);
  } catch (const std::bad_alloc&) {
    return;
  }
  // Touching every page happens before the lock is taken, so other threads do not wait for it.
  std::memset(memory, 0, bytes);
  PreparedFrame& prepared = Prepared();
  const std::lock_guard<std::mutex> hold(prepared.lock);
  // The newer wish wins.
  if (prepared.memory != nullptr) FreeSystemFrameMemory(prepared.memory, prepared.bytes);
  prepared.memory = memory;
  prepared.bytes = bytes;
}

void LetPreparedFrameMemoryGo() {
  PreparedFrame& prepared = Prepared();
  const std::lock_guard<std::mutex> hold(prepared.lock);
  if (prepared.memory == nullptr) return;
  FreeSystemFrameMemory(std::exchange(prepared.memory, nullptr), prepared.bytes);
  prepared.bytes = 0;
}

std::size_t PreparedFrameBytes() {
  PreparedFrame& prepared = Prepared();
  const std::lock_guard<std::mutex> hold(prepared.lock);
  return prepared.bytes;
}

}  // namespace vonkel::platform
