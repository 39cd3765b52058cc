#include "project/laid_texts.h"

#include <algorithm>

#include "project/record_name.h"

namespace bw {

const char* LaidTexts::Lay(std::string_view text) {
  const size_t size = RecordName::LaidSize(text);
  if (size > kLargestBlock / 4) {
    // An outsized text gets a block of its own, and the current block stays in use.
    outsized_.push_back(AllocateLargeBlock(size));
    char* at = reinterpret_cast<char*>(outsized_.back().get());
    RecordName::Lay(text, at);
    return at;
  }
  if (room_ - used_ < size) {
    // Each block twice the last (and room for the text), up to a large page.
    const size_t room = std::max(std::min(std::max(room_ * 2, kFirstBlock), kLargestBlock), size);
    blocks_.push_back(AllocateLargeBlock(room));
    room_ = room;
    used_ = 0;
  }
  // Blocks come from malloc or aligned_alloc, and laid sizes are even: every text starts at an
  // even address, as PointAt needs.
  char* at = reinterpret_cast<char*>(blocks_.back().get()) + used_;
  RecordName::Lay(text, at);
  used_ += size;
  return at;
}

}  // namespace bw
