// A language table read from its text layout: one `KEY, "text"` entry per line, the text made of
// quoted pieces joined by `& vbCrLf &`. Lines that do not read as an entry are skipped.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bw {

struct LanguageTableEntry {
  std::string key;
  std::string text;
};

class LanguageTable {
 public:
  static LanguageTable Parse(std::string_view table);

  // Every entry that parsed, in table order (a repeated key appears each time it was written).
  const std::vector<LanguageTableEntry>& entries() const { return entries_; }
  // The text of the first entry with exactly this key (case included), or nullptr.
  const std::string* Find(const std::string& key) const;

 private:
  std::vector<LanguageTableEntry> entries_;
  std::unordered_map<std::string, size_t> first_index_;
};

}  // namespace bw
