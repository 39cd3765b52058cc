// Many small texts kept back to back in large blocks: no allocation per text, and the texts
// never move, so views into them stay valid for the arena's life.
#pragma once

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace bw {

class TextArena {
 public:
  // A copy of `text` inside the arena.
  std::string_view Add(std::string_view text) {
    if (text.size() > kBlock - used_ || blocks_.empty()) {
      const size_t size = text.size() > kBlock ? text.size() : kBlock;
      blocks_.push_back(std::make_unique<char[]>(size));
      used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    used_ += text.size();
    if (text.size() > kBlock) used_ = kBlock;  // an outsized text fills its own block
    return {at, text.size()};
  }

 private:
  static constexpr size_t kBlock = size_t{1} << 20;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = 0;
};

}  // namespace bw
