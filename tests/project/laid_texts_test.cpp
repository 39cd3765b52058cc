#include "project/laid_texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "project/record_name.h"

namespace bw {
namespace {

std::string_view Read(const char* laid) {
  RecordName name;
  name.PointAt(laid);
  return name.view();
}

// Every laid text reads back as given from an even address, over many blocks; a text larger than
// the first blocks, or than any block, overwrites nothing laid before or after it.
TEST(LaidTexts, TextsReadBackWhereverTheyLand) {
  LaidTexts texts;
  std::vector<std::string> given;
  std::vector<const char*> laid;
  const std::string outsized(kLargePageSize, 'x');
  for (int i = 0; i < 200000; ++i) {
    // Odd and even lengths, the empty text, and now and then one larger than a block.
    std::string text = i % 50000 == 7   ? outsized
                       : i % 50000 == 9 ? std::string(kLargePageSize / 8 + i % 2, 'y')
                                        : std::string(i % 37, 'a' + i % 26);
    laid.push_back(texts.Lay(text));
    given.push_back(std::move(text));
  }
  for (size_t i = 0; i < given.size(); ++i) {
    ASSERT_EQ(reinterpret_cast<uintptr_t>(laid[i]) % 2, 0u) << i;
    ASSERT_EQ(Read(laid[i]), given[i]) << i;
  }
}

}  // namespace
}  // namespace bw
