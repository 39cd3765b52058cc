// The texts of one synchronisation plan, laid out back to back in large blocks the way a
// RecordName reads them: a plan of a million actions makes no allocation per path, and a text
// that many actions share (a target folder, a reason) is kept once. The texts never move, so the
// plan's records and the outcomes of a run over it may point at them for the arena's life; both
// hold the arena through a shared pointer.
#pragma once

#include <string_view>
#include <unordered_map>

#include "project/laid_texts.h"
#include "project/record_name.h"

namespace bw {

class SyncTexts {
 public:
  // A laid copy of `text`, for RecordName::PointAt.
  const char* Lay(std::string_view text) { return laid_.Lay(text); }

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

  LaidTexts laid_;
  std::unordered_map<std::string_view, const char*> shared_;
};

}  // namespace bw
