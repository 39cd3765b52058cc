// Memory for the big arrays a large project keeps (file records, their names): blocks that stay
// put for the collection's life. A block of a few megabytes is laid on the host's large pages
// where it offers them, so filling it takes one page fault per 2 MiB instead of one per 4 KiB.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace bw {

struct LargeBlockFree {
  void operator()(std::byte* block) const { std::free(block); }
};
using LargeBlock = std::unique_ptr<std::byte[], LargeBlockFree>;

// The size of a large page. Blocks of more than half of it are laid on whole large pages.
inline constexpr size_t kLargePageSize = size_t{2} << 20;

// Uninitialised room for `size` bytes (at least one). Aborts through std::bad_alloc when the
// host has no memory left, as new would.
LargeBlock AllocateLargeBlock(size_t size);

}  // namespace bw
