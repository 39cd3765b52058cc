// The texts of one synchronisation plan, laid out back to back in large blocks the way a
// RecordName reads them: a plan of a million actions makes no allocation per path, and a text
// that many actions share (a target folder, a reason) is kept once. The texts never move, so the
// plan's records and the outcomes of a run over it may point at them for the arena's life; both
// hold the arena through a shared pointer.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "project/record_name.h"

namespace bw {

class SyncTexts {
 public:
  // A laid copy of `text`, for RecordName::PointAt.
  const char* Lay(std::string_view text) {
    const size_t size = RecordName::LaidSize(text);
    if (blocks_.empty() || size > kBlock - used_) {
      // An outsized text gets a block of its own, and the current block stays in use.
      if (size > kBlock / 4) {
        big_.push_back(std::make_unique<char[]>(size));
        RecordName::Lay(text, big_.back().get());
        return big_.back().get();
      }
      blocks_.push_back(std::make_unique<char[]>(kBlock));
      used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    RecordName::Lay(text, at);
    used_ += size;
    return at;
  }

  // The same, but a text laid before through here is handed out again instead of a copy.
  const char* Shared(std::string_view text) {
    if (auto it = shared_.find(text); it != shared_.end()) return it->second;
    const char* laid = Lay(text);
    shared_.emplace(ViewOf(laid), laid);
    return laid;
  }

  // Points `name` at a laid copy of `text` (at the shared one with `shared`); an empty text
  // leaves it empty.
  void Give(RecordName& name, std::string_view text, bool shared = false) {
    if (text.empty()) {
      name = std::string_view();
      return;
    }
    name.PointAt(shared ? Shared(text) : Lay(text));
  }

 private:
  static std::string_view ViewOf(const char* laid) {
    RecordName name;
    name.PointAt(laid);
    return name.view();
  }

  // Blocks are allocated by new[], so they start at an even address, as PointAt needs.
  static constexpr size_t kBlock = size_t{1} << 18;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::unique_ptr<char[]>> big_;
  size_t used_ = 0;
  std::unordered_map<std::string_view, const char*> shared_;
};

}  // namespace bw
