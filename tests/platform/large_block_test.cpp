#include "platform/large_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace bw {
namespace {

// Every size must get all the room it asked for: the sizes around the point where blocks move
// onto whole large pages, and blocks of several pages. Under the address checker a block short
// of its size fails the writes.
TEST(LargeBlock, EverySizeGetsAllItsRoom) {
  for (const size_t size :
       {size_t{0}, size_t{1}, size_t{4096}, kLargePageSize / 2, kLargePageSize / 2 + 1,
        kLargePageSize - 72, kLargePageSize, kLargePageSize * 3 + 5}) {
    SCOPED_TRACE(size);
    LargeBlock block = AllocateLargeBlock(size);
    ASSERT_NE(block, nullptr);
    const size_t room = size == 0 ? 1 : size;
    std::memset(block.get(), 0x5A, room);
    EXPECT_EQ(block[0], std::byte{0x5A});
    EXPECT_EQ(block[room - 1], std::byte{0x5A});
    // Records are placed in these blocks directly.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block.get()) % alignof(std::max_align_t), 0u);
  }
}

}  // namespace
}  // namespace bw
