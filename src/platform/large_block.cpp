#include "platform/large_block.h"

#include <sys/mman.h>

#include <new>

namespace bw {

LargeBlock AllocateLargeBlock(size_t size) {
  if (size == 0) size = 1;
  void* block = nullptr;
  if (size > kLargePageSize / 2) {
    // Whole large pages at a large page's boundary: the only room the host lays them on. A block
    // a little short of a page (a whole number of records) is given the whole page.
    const size_t rounded = (size + kLargePageSize - 1) / kLargePageSize * kLargePageSize;
    block = std::aligned_alloc(kLargePageSize, rounded);
#ifdef MADV_HUGEPAGE
    // Only advice: a host without large pages (or with them switched off) uses small ones.
    if (block) madvise(block, rounded, MADV_HUGEPAGE);
#endif
  } else {
    block = std::malloc(size);
  }
  if (!block) throw std::bad_alloc();
  return LargeBlock(static_cast<std::byte*>(block));
}

}  // namespace bw
