#include "platform/large_block.h"

#include <cstdlib>
#include <new>

// Large pages are only ever asked for as advice; a host without the call gets plain blocks.
#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace bw {
namespace {

#ifdef MADV_HUGEPAGE
// Whole large pages at a large page's boundary: the only room the host lays them on. A block a
// little short of a page (a whole number of records) is given the whole page.
void* AllocateOnLargePages(size_t size) {
  const size_t rounded = (size + kLargePageSize - 1) / kLargePageSize * kLargePageSize;
  void* block = std::aligned_alloc(kLargePageSize, rounded);
  // Only advice: a host with large pages switched off uses small ones.
  if (block) madvise(block, rounded, MADV_HUGEPAGE);
  return block;
}
#else
void* AllocateOnLargePages(size_t size) {
  return std::malloc(size);
}
#endif

}  // namespace

LargeBlock AllocateLargeBlock(size_t size) {
  if (size == 0) size = 1;
  void* block = size > kLargePageSize / 2 ? AllocateOnLargePages(size) : std::malloc(size);
  if (!block) throw std::bad_alloc();
  return LargeBlock(static_cast<std::byte*>(block));
}

}  // namespace bw
