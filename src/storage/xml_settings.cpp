#include "storage/xml_settings.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "platform/path_style.h"

namespace bw {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr size_t kNone = std::string_view::npos;

// Tags are always built from the upper-cased name.
struct TagPair {
  std::string open;
  std::string close;
};

TagPair MakeTagPair(std::string_view name) {
  const std::string upper = ToUpper(name);
  return {"<" + upper + ">", "</" + upper + ">"};
}

// Inlined here: it runs once per byte of large documents.
char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool MatchesAt(std::string_view text, size_t at, std::string_view pattern, bool ignore_case) {
  if (at > text.size() || text.size() - at < pattern.size()) return false;
  if (!ignore_case) return text.compare(at, pattern.size(), pattern) == 0;
  for (size_t k = 0; k < pattern.size(); ++k) {
    if (UpperAscii(text[at + k]) != pattern[k]) return false;
  }
  return true;
}

// First `pattern` at or after `from`. With ignore_case this finds exactly what a search in an
// ASCII upper-cased copy of `text` would find, without making that copy of a large document.
size_t FindText(std::string_view text, std::string_view pattern, size_t from, bool ignore_case) {
  if (!ignore_case) return text.find(pattern, from);
  if (pattern.empty()) return from <= text.size() ? from : kNone;
  if (text.size() < pattern.size()) return kNone;
  const size_t last = text.size() - pattern.size();
  const char first = pattern[0];
  for (size_t i = from; i <= last; ++i) {
    if (IsAsciiLetter(first)) {
      if (UpperAscii(text[i]) != first) continue;
    } else {
      i = text.find(first, i);
      if (i == kNone || i > last) return kNone;
    }
    if (MatchesAt(text, i, pattern, true)) return i;
  }
  return kNone;
}

struct BlockLocation {
  bool found = false;
  size_t start = 0;  // the opening tag's "<"
  size_t inner = 0;  // just after the opening tag
  size_t close = 0;  // the closing tag's "<"
  size_t end = 0;    // just after the closing tag
};

// The first block of `name` at or after `from`. A block whose closing tag is missing (only
// hand-edited text has one) counts as missing.
BlockLocation LocateBlock(std::string_view subject, std::string_view name, size_t from,
                          bool ignore_case) {
  const TagPair tags = MakeTagPair(name);
  BlockLocation at;
  const size_t open = FindText(subject, tags.open, from, ignore_case);
  if (open == kNone) return at;
  const size_t close = FindText(subject, tags.close, open, ignore_case);
  if (close == kNone) return at;
  at.found = true;
  at.start = open;
  at.inner = open + tags.open.size();
  at.close = close;
  at.end = close + tags.close.size();
  return at;
}

std::string_view Slice(std::string_view text, size_t from, size_t to) {
  return text.substr(from, to - from);
}

// Readers that split block content into lines expect it less one character at each end, so a
// block written as tag, CR LF, lines, CR LF, tag yields LF + lines + CR.
std::string BlockContent(std::string_view subject, const BlockLocation& at) {
  if (!at.found || at.close < at.inner + 2) return std::string();
  return std::string(Slice(subject, at.inner + 1, at.close - 1));
}

// "<T>" (T never holds "<" or ">") can only stand at a "<" whose next angle bracket is a ">".
// Indexing those once turns every tag search of a scan into a lookup, so hand-edited text with
// many unmatched tags cannot make the scan quadratic.
class TagIndex {
 public:
  explicit TagIndex(std::string_view text) {
    size_t lt = text.find('<');
    while (lt != kNone) {
      const size_t bracket = text.find_first_of("<>", lt + 1);
      if (bracket == kNone) break;
      if (text[bracket] == '<') {
        lt = bracket;
        continue;
      }
      const std::string_view name = Slice(text, lt + 1, bracket);
      positions_[name].push_back(lt);
      longest_ = std::max(longest_, name.size());
      lt = text.find('<', bracket + 1);
    }
  }

  // Position of the first "<" + name + ">" at or after `from`.
  size_t FirstAtOrAfter(std::string_view name, size_t from) const {
    const auto it = positions_.find(name);
    if (it == positions_.end()) return kNone;
    const auto hit = std::lower_bound(it->second.begin(), it->second.end(), from);
    return hit == it->second.end() ? kNone : *hit;
  }
  size_t longest() const { return longest_; }

 private:
  std::unordered_map<std::string_view, std::vector<size_t>> positions_;
  size_t longest_ = 0;
};

// Walks `text` from `from`: the next "<...>" names a tag (upper-cased, angle brackets removed);
// the first upper-case element of that tag from the current position is reported with its
// exact inner text, and the walk goes on one character after it. Where no element is found
// the walk moves one character past that "<".
template <typename OnElement>
void ScanElements(std::string_view text, size_t from, OnElement on_element) {
  const TagIndex index(text);
  std::string tag;
  std::string close_name;
  size_t pos = from;
  while (pos < text.size()) {
    size_t lt = text.find('<', pos);
    if (lt == kNone) break;
    const size_t gt = text.find('>', lt + 1);
    // A "<" without a later ">": no tag can follow.
    if (gt == kNone) break;
    // Every "<" of a run names the same tag and finds the same element as the last one.
    while (text[lt + 1] == '<') ++lt;
    tag.clear();
    bool too_long = false;
    for (size_t i = lt + 1; i < gt; ++i) {
      if (text[i] == '<') continue;
      if (tag.size() == index.longest()) {
        too_long = true;  // no such tag in the text at all
        break;
      }
      tag.push_back(UpperAscii(text[i]));
    }
    const size_t open = too_long ? kNone : index.FirstAtOrAfter(tag, pos);
    if (open != kNone) {
      close_name = "/" + tag;
      const size_t close = index.FirstAtOrAfter(close_name, open);
      if (close != kNone) {
        const size_t inner = open + tag.size() + 2;
        on_element(std::string_view(tag), Slice(text, inner, close));
        // The writer always puts CR LF between elements; the character after one is skipped.
        pos = close + close_name.size() + 2 + 1;
        continue;
      }
    }
    pos = lt + 1;
  }
}

// Every opening and closing tag of the group, in any letter case: the group is located without
// regard to case, and a tag left behind would nest the group inside itself.
std::string RemoveTags(std::string_view text, const TagPair& tags) {
  std::string out(text);
  for (const std::string* tag : {&tags.open, &tags.close}) {
    std::string kept;
    kept.reserve(out.size());
    size_t pos = 0;
    size_t hit = FindText(out, *tag, pos, true);
    while (hit != kNone) {
      kept.append(out, pos, hit - pos);
      pos = hit + tag->size();
      hit = FindText(out, *tag, pos, true);
    }
    kept.append(out, std::min(pos, out.size()));
    out = std::move(kept);
  }
  return out;
}

std::string_view TrimLineBreaksAndBlanks(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == kNone) return {};
  return Slice(text, first, text.find_last_not_of(kSpace) + 1);
}

// Whether `value` already is a whole group of these tags, so that it must not be wrapped again.
bool IsWholeBlock(std::string_view value, const TagPair& tags) {
  const std::string_view v = TrimLineBreaksAndBlanks(value);
  return v.size() >= tags.open.size() + tags.close.size() && MatchesAt(v, 0, tags.open, true) &&
         MatchesAt(v, v.size() - tags.close.size(), tags.close, true);
}

constexpr std::string_view kRecentGroup = "RECENTFILES";

}  // namespace

void XML_Settings::SetFileName(const std::string& path) {
  file_name_ = path;
  contents_ = api_ ? api_->ApiReadFile(path) : std::string();
}

void XML_Settings::InsertGroup(const std::string& name, const std::string& value) {
  const BlockLocation old = LocateBlock(contents_, name, 0, true);
  if (old.found) {
    std::string rest;
    rest.reserve(contents_.size() - (old.end - old.start));
    rest.append(contents_, 0, old.start);
    rest.append(contents_, old.end);
    contents_ = RemoveEmptyLines(rest);
  }
  const TagPair tags = MakeTagPair(name);
  contents_ += kCrLf;
  if (IsWholeBlock(value, tags)) {
    contents_ += value;
    contents_ += kCrLf;
  } else {
    contents_ += tags.open;
    contents_ += kCrLf;
    contents_ += value;
    contents_ += kCrLf;
    contents_ += tags.close;
  }
}

bool XML_Settings::Save() {
  contents_ = RemoveEmptyLines(contents_);
  return api_ && api_->apiSaveFile(file_name_, contents_);
}

std::string XML_Settings::RemoveEmptyLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t line_end = text.find(kCrLf, pos);
    if (line_end == kNone) line_end = text.size();
    if (line_end > pos) {
      if (!out.empty()) out += kCrLf;
      out.append(text.substr(pos, line_end - pos));
    }
    pos = line_end + kCrLf.size();
  }
  return out;
}

std::optional<std::vector<std::string>> XML_Settings::ExtractBlock(const std::string& name) {
  const BlockLocation group = LocateBlock(contents_, name, 0, true);
  if (!group.found) return std::nullopt;
  const std::string_view block = Slice(contents_, group.start, group.end);
  std::vector<std::string> values;
  // Start right after the group's own opening tag, so it is not taken for an element.
  ScanElements(block, group.inner - group.start,
               [&values](std::string_view, std::string_view value) { values.emplace_back(value); });
  max_elements_ = values.size();
  return values;
}

std::string XML_Settings::GetSetting(const std::string& group, const std::string& key,
                                     const std::string& default_value) const {
  const BlockLocation at = LocateBlock(contents_, group, 0, true);
  if (!at.found) return default_value;
  const std::string_view block = Slice(contents_, at.start, at.end);
  const TagPair tags = MakeTagPair(key);
  const size_t open = block.find(tags.open);
  if (open == kNone) return default_value;
  const size_t value_start = open + tags.open.size();
  const size_t close = block.find(tags.close, value_start);
  if (close == kNone) return default_value;
  return std::string(Slice(block, value_start, close));
}

void XML_Settings::UpdateRecent(const std::string& file_name) {
  if (!LocateBlock(contents_, kRecentGroup, 0, true).found) {
    InsertGroup(std::string(kRecentGroup), "");
  }
  std::string list = "<FILE>" + file_name + "</FILE>\r\n";
  if (const auto existing = ExtractBlock(std::string(kRecentGroup))) {
    for (const std::string& file : *existing) {
      if (file != file_name) list += "<FILE>" + file + "</FILE>\r\n";
    }
  }
  InsertGroup(std::string(kRecentGroup), RemoveEmptyLines(list));
  Save();
}

std::optional<std::vector<std::string>> XML_Settings::ExtractRecent() {
  auto files = ExtractBlock(std::string(kRecentGroup));
  if (files && files->empty()) files->emplace_back();
  return files;
}

void XML_Settings::SaveSetting(const std::string& group, const std::string& key,
                               const std::string& value) {
  const BlockLocation at = LocateBlock(contents_, group, 0, true);
  std::string new_group;
  if (!at.found) {
    new_group = AddNewValue(group, key, value, "");
  } else {
    const std::string_view block = Slice(contents_, at.start, at.end);
    const BlockLocation element = LocateBlock(block, key, 0, false);
    if (!element.found) {
      new_group = AddNewValue(group, key, value, block);
    } else {
      // Replaced by position: an empty stored value is replaced like any other.
      new_group.reserve(block.size() + value.size());
      new_group.append(block.substr(0, element.inner));
      new_group.append(value);
      new_group.append(block.substr(element.close));
    }
  }
  InsertGroup(group, new_group);
}

std::string XML_Settings::AddNewValue(const std::string& group, const std::string& key,
                                      const std::string& value, std::string_view text) {
  const TagPair group_tags = MakeTagPair(group);
  const TagPair key_tags = MakeTagPair(key);
  std::string lines = RemoveTags(text, group_tags);
  lines += key_tags.open + value + key_tags.close;
  return RemoveEmptyLines(group_tags.open + std::string(kCrLf) + lines + std::string(kCrLf) +
                          group_tags.close);
}

ValueCollection XML_Settings::SplitBlock(std::string_view text) {
  ValueCollection pairs;
  // Add keeps the first of a repeated key, which is what readers of a block expect.
  ScanElements(text, 0, [&pairs](std::string_view tag, std::string_view value) {
    pairs.Add(std::string(tag), std::string(value));
  });
  return pairs;
}

std::string XML_Settings::GetBlock(const std::string& name, bool ignore_case) const {
  std::string content = BlockContent(contents_, LocateBlock(contents_, name, 0, ignore_case));
  if (ignore_case) {
    for (char& c : content) c = UpperAscii(c);
  }
  return content;
}

std::string XML_Settings::GetBlockAnyCase(const std::string& name) const {
  std::string content = BlockContent(contents_, LocateBlock(contents_, name, 0, true));
  bool in_tag = false;
  for (char& c : content) {
    if (c == '<') in_tag = true;
    if (in_tag) c = UpperAscii(c);
    if (c == '>') in_tag = false;
  }
  return content;
}

std::optional<std::string_view> XML_Settings::GroupText(const std::string& name,
                                                        bool ignore_case) const {
  const BlockLocation at = LocateBlock(contents_, name, 0, ignore_case);
  if (!at.found) return std::nullopt;
  return Slice(contents_, at.inner, at.close);
}

bool XML_Settings::HasOpeningTag(const std::string& name, bool ignore_case) const {
  return FindText(contents_, MakeTagPair(name).open, 0, ignore_case) != kNone;
}

}  // namespace bw
