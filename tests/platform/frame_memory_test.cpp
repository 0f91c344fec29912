/*
 * Checks the memory behind frames: the plain allocate and free calls, the container allocator for
 * pixels, and the frame prepared ahead of its use. At most one prepared frame waits, and it can be
 * made on one thread and taken on another. It outlives the call that made it, so each test that
 * prepares one takes it or lets it go before ending. Memory is given back with the size it was
 * asked for.
 */
#include "platform/frame_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace vonkel::platform {
namespace {

// The two sizes around the bound are 1048572 and 1048580 bytes, four to either side of 1 MiB, so
// both ways of allocating are covered.
TEST(FrameMemoryTest, FramesOfEverySizeHoldWhatIsWrittenUntilFreed) {
  // A cursor, a control's picture, just under and over the large-frame bound, 800x600, 1024x768.
  const std::size_t sizes[] = {32 * 32 * 4,     200 * 100 * 4, 1024 * 1024 - 4,
                               1024 * 1024 + 4, 800 * 600 * 4, 1024 * 768 * 4};
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    auto* bytes = static_cast<unsigned char*>(AllocateFrameMemory(size));
    ASSERT_NE(bytes, nullptr);
    // Both ends, and the bytes between, are the caller's.
    std::memset(bytes, 0xA5, size);
    EXPECT_EQ(bytes[0], 0xA5);
    EXPECT_EQ(bytes[size - 1], 0xA5);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % alignof(std::max_align_t), 0u);
    FreeFrameMemory(bytes, size);
  }
  // Freeing null is allowed, whatever size comes with it.
  FreeFrameMemory(nullptr, 800 * 600 * 4);
}

TEST(FrameMemoryTest, ContainersOfFramePixelsGrowShrinkAndCopyLikeAnyOther) {
  std::vector<std::uint32_t, FrameAllocator<std::uint32_t>> frame(800 * 600, 0xFF112233);
  frame.assign(320 * 240, 0xFF445566);
  // Growing from 76800 to 786432 pixels has to carry the old ones along: the first keeps the
  // assigned colour and only the added ones get the new.
  frame.resize(1024 * 768, 0xFF778899);
  EXPECT_EQ(frame.front(), 0xFF445566u);
  EXPECT_EQ(frame.back(), 0xFF778899u);
  const auto copy = frame;
  EXPECT_EQ(copy, frame);
  frame.clear();
  // The copy must own its memory, so it keeps its 786432 pixels after the original has given up
  // its own.
  frame.shrink_to_fit();
  EXPECT_EQ(copy.size(), 1024u * 768u);
}

TEST(FrameMemoryTest, APreparedFrameGoesWholeToTheFirstAllocationOfItsSize) {
  constexpr std::size_t kFrame = 800 * 600 * 4;
  // Prepared on a thread of its own, as the first window's frame is.
  std::thread([] { PrepareFrameMemory(kFrame); }).join();
  EXPECT_EQ(PreparedFrameBytes(), kFrame);
  // Other sizes (a control's picture, a larger window) leave it waiting.
  void* smaller = AllocateFrameMemory(200 * 100 * 4);
  void* larger = AllocateFrameMemory(1024 * 768 * 4);
  EXPECT_EQ(PreparedFrameBytes(), kFrame);
  auto* frame = static_cast<unsigned char*>(AllocateFrameMemory(kFrame));
  EXPECT_EQ(PreparedFrameBytes(), 0u);
  ASSERT_NE(frame, nullptr);
  // Read before anything is written: a prepared frame arrives zeroed from its first byte to its
  // last.
  EXPECT_EQ(frame[0], 0);
  EXPECT_EQ(frame[kFrame - 1], 0);
  std::memset(frame, 0x5A, kFrame);
  EXPECT_EQ(frame[kFrame - 1], 0x5A);
  for (auto [memory, bytes] : {std::pair<void*, std::size_t>{smaller, 200 * 100 * 4},
                               {larger, 1024 * 768 * 4},
                               {frame, kFrame}}) {
    FreeFrameMemory(memory, bytes);
  }
}

// The second frame, 1228800 bytes, replaces the first instead of adding to it. Letting go with
// nothing waiting does nothing, and preparing zero bytes leaves nothing waiting.
TEST(FrameMemoryTest, OnlyTheNewestPreparedFrameWaitsAndAnUntakenOneCanBeLetGo) {
  PrepareFrameMemory(800 * 600 * 4);
  PrepareFrameMemory(640 * 480 * 4);
  EXPECT_EQ(PreparedFrameBytes(), 640u * 480u * 4u);
  LetPreparedFrameMemoryGo();
  EXPECT_EQ(PreparedFrameBytes(), 0u);
  LetPreparedFrameMemoryGo();
  PrepareFrameMemory(0);
  EXPECT_EQ(PreparedFrameBytes(), 0u);
}

#ifdef __linux__
// The frame's 1920000 bytes are fewer than one 2 MiB page, yet it still has to start on such a
// boundary.
TEST(FrameMemoryTest, WholeFramesStartOnALargePageBoundary) {
  void* frame = AllocateFrameMemory(800 * 600 * 4);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(frame) % (2 * 1024 * 1024), 0u);
  FreeFrameMemory(frame, 800 * 600 * 4);
}
#endif

}  // namespace
}  // namespace vonkel::platform
