#include "text/language_table.h"

#include <optional>

namespace bw {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kLineBreakName = "vbCrLf";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Reads the expression's terms left to right; `pos` ends after what was read.
class ExpressionReader {
 public:
  explicit ExpressionReader(std::string_view text) : text_(text) {}

  // The whole rest of the line as one text, or nullopt when any part of it is not a term or a join.
  std::optional<std::string> ReadText() {
    std::string result;
    SkipBlanks();
    // The layout always opens the text with a quoted piece; a bare line-break name there is no
    // entry.
    if (!ReadQuoted(result)) return std::nullopt;
    for (;;) {
      SkipBlanks();
      if (pos_ == text_.size()) return result;
      if (text_[pos_] != '&') return std::nullopt;
      ++pos_;
      SkipBlanks();
      if (!ReadQuoted(result) && !ReadLineBreak(result)) return std::nullopt;
    }
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  }

  // A doubled quote inside the piece stands for one quote character.
  bool ReadQuoted(std::string& out) {
    if (pos_ >= text_.size() || text_[pos_] != '"') return false;
    std::string piece;
    for (size_t i = pos_ + 1; i < text_.size(); ++i) {
      if (text_[i] != '"') {
        piece += text_[i];
        continue;
      }
      if (i + 1 < text_.size() && text_[i + 1] == '"') {
        piece += '"';
        ++i;
        continue;
      }
      out += piece;
      pos_ = i + 1;
      return true;
    }
    return false;  // unterminated piece
  }

  // The table's line-break name, written in any letter case as the table's syntax allows.
  bool ReadLineBreak(std::string& out) {
    if (text_.size() - pos_ < kLineBreakName.size()) return false;
    for (size_t i = 0; i < kLineBreakName.size(); ++i) {
      char c = text_[pos_ + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      char want = kLineBreakName[i];
      if (want >= 'A' && want <= 'Z') want = static_cast<char>(want - 'A' + 'a');
      if (c != want) return false;
    }
    size_t end = pos_ + kLineBreakName.size();
    if (end < text_.size() && !IsBlank(text_[end]) && text_[end] != '&') return false;
    out += "\r\n";
    pos_ = end;
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

std::optional<LanguageTableEntry> ParseLine(std::string_view line) {
  size_t comma = line.find(',');
  if (comma == std::string_view::npos || comma == 0) return std::nullopt;
  std::string_view key = line.substr(0, comma);
  for (char c : key) {
    if (IsBlank(c) || c == '"') return std::nullopt;
  }
  std::optional<std::string> text = ExpressionReader(line.substr(comma + 1)).ReadText();
  if (!text) return std::nullopt;
  return LanguageTableEntry{std::string(key), std::move(*text)};
}

}  // namespace

LanguageTable LanguageTable::Parse(std::string_view table) {
  LanguageTable result;
  // A table saved by an editor as UTF-8 may start with a byte-order mark; the first key must still
  // match.
  if (table.starts_with(kUtf8Bom)) table.remove_prefix(kUtf8Bom.size());
  while (!table.empty()) {
    size_t end = table.find('\n');
    std::string_view line = table.substr(0, end);
    table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::optional<LanguageTableEntry> entry = ParseLine(line);
    if (!entry) continue;
    result.first_index_.try_emplace(entry->key, result.entries_.size());
    result.entries_.push_back(std::move(*entry));
  }
  return result;
}

const std::string* LanguageTable::Find(const std::string& key) const {
  auto it = first_index_.find(key);
  return it == first_index_.end() ? nullptr : &entries_[it->second].text;
}

}  // namespace bw
