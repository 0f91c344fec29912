/*
 * Checks the memory that frames of pixels live in, both through the plain allocate and free calls,
 * which take the size each time, and through a vector that uses the allocator built for it.
 */
#include "platform/frame_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace vonkel::platform {
namespace {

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
    // The start must suit any ordinary type, as memory from malloc does.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % alignof(std::max_align_t), 0u);
    FreeFrameMemory(bytes, size);
  }
  // Freeing null must be harmless, whatever size comes with it.
  FreeFrameMemory(nullptr, 800 * 600 * 4);
}

TEST(FrameMemoryTest, ContainersOfFramePixelsGrowShrinkAndCopyLikeAnyOther) {
  std::vector<std::uint32_t, FrameAllocator<std::uint32_t>> frame(800 * 600, 0xFF112233);
  // The frame shrinks to 76,800 pixels and then grows to 786,432: the old pixels must survive at
  // the front and the new ones fill the end.
  frame.assign(320 * 240, 0xFF445566);
  frame.resize(1024 * 768, 0xFF778899);
  EXPECT_EQ(frame.front(), 0xFF445566u);
  EXPECT_EQ(frame.back(), 0xFF778899u);
  const auto copy = frame;
  EXPECT_EQ(copy, frame);
  frame.clear();
  frame.shrink_to_fit();
  EXPECT_EQ(copy.size(), 1024u * 768u);
}

#ifdef __linux__
// 800 * 600 * 4 is 1,920,000 bytes, less than one 2 MiB page, yet the frame must still start on
// such a boundary.
TEST(FrameMemoryTest, WholeFramesStartOnALargePageBoundary) {
  void* frame = AllocateFrameMemory(800 * 600 * 4);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(frame) % (2 * 1024 * 1024), 0u);
  FreeFrameMemory(frame, 800 * 600 * 4);
}
#endif

}  // namespace
}  // namespace vonkel::platform
