// Texts laid out back to back the way a RecordName reads them (its length, then its characters),
// in blocks that grow from a few kilobytes to a large page: a million names cost no allocation
// each, a small collection no large block. Laid texts never move, so names may point at them for
// the blocks' life.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/large_block.h"

namespace bw {

class LaidTexts {
 public:
  LaidTexts() = default;
  LaidTexts(LaidTexts&&) noexcept = default;
  LaidTexts& operator=(LaidTexts&&) noexcept = default;
  LaidTexts(const LaidTexts&) = delete;
  LaidTexts& operator=(const LaidTexts&) = delete;

  // A laid copy of `text` at an even address, for RecordName::PointAt.
  const char* Lay(std::string_view text);

 private:
  static constexpr size_t kFirstBlock = 4096;
  static constexpr size_t kLargestBlock = kLargePageSize;

  std::vector<LargeBlock> blocks_;
  std::vector<LargeBlock> outsized_;
  size_t used_ = 0;  // of the last block
  size_t room_ = 0;  // in the last block
};

}  // namespace bw
