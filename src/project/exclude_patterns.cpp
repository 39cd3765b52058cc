#include "project/exclude_patterns.h"

#include <algorithm>
#include <utility>

#include "text/lang_text.h"

namespace bw {
namespace {

constexpr std::string_view kAnyLevels = "**";

bool IsSeparator(char c) {
  return c == '/' || c == Separator(NativePathStyle());
}

std::vector<std::string_view> SplitLevels(std::string_view path) {
  std::vector<std::string_view> levels;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (i > start) levels.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return levels;
}

// The position after the UTF-8 character that starts at `at`, so "?" takes a whole "é".
size_t NextCharacter(std::string_view text, size_t at) {
  ++at;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

// The pattern without its anchor and folder marks, split into levels, or the reason it cannot be.
std::optional<std::string> Parse(std::string_view pattern, bool& anchored, bool& folders_only,
                                 std::vector<std::string_view>& levels) {
  if (pattern.empty()) return "an empty pattern matches nothing";
  for (char c : pattern) {
    if (static_cast<unsigned char>(c) < 0x20) return "it holds a line break or a control character";
    if (c == '[' || c == ']') return "character classes (\"[...]\") are not supported";
    if (c == '\\') return "\"\\\" is not supported; use \"/\" between folders";
  }
  anchored = pattern.front() == '/';
  if (anchored) pattern.remove_prefix(1);
  folders_only = !pattern.empty() && pattern.back() == '/';
  if (folders_only) pattern.remove_suffix(1);
  if (pattern.empty()) return "it names no file or folder";
  levels.clear();
  size_t start = 0;
  for (size_t i = 0; i <= pattern.size(); ++i) {
    if (i < pattern.size() && pattern[i] != '/') continue;
    const std::string_view level = pattern.substr(start, i - start);
    if (level.empty()) return "it has an empty level (\"//\", or \"/\" at both ends of \"/\")";
    if (level == "." || level == "..") return "\".\" and \"..\" are not supported";
    if (level != kAnyLevels && level.find("**") != std::string_view::npos) {
      return "\"**\" must stand alone between \"/\"";
    }
    levels.push_back(level);
    start = i + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ExcludePatternProblem(std::string_view pattern) {
  bool anchored = false;
  bool folders_only = false;
  std::vector<std::string_view> levels;
  return Parse(pattern, anchored, folders_only, levels);
}

std::optional<std::string> ExcludePatternsProblem(const std::vector<std::string>& patterns) {
  for (const std::string& pattern : patterns) {
    if (auto reason = ExcludePatternProblem(pattern)) {
      return ReplacePlaceholder(
          ReplacePlaceholder(LangText("TXT_EXCLUDE_NOT_VALID"), "%PATTERN%", "\"" + pattern + "\""),
          "%REASON%", *reason);
    }
  }
  return std::nullopt;
}

ExcludeMatcher::ExcludeMatcher(const std::vector<std::string>& patterns, CaseRule rule)
    : rule_(rule) {
  for (const std::string& text : patterns) {
    bool anchored = false;
    Pattern p;
    std::vector<std::string_view> levels;
    if (Parse(text, anchored, p.folders_only, levels)) continue;
    // Not anchored: the pattern may start at any depth.
    if (!anchored && levels.front() != kAnyLevels) p.levels.emplace_back(kAnyLevels);
    for (std::string_view level : levels) {
      // "**/**" means no more than "**".
      if (level == kAnyLevels && !p.levels.empty() && p.levels.back() == kAnyLevels) continue;
      p.levels.emplace_back(level);
    }
    patterns_.push_back(std::move(p));
  }
}

bool ExcludeMatcher::MatchName(std::string_view glob, std::string_view name) const {
  const bool fold = rule_ == CaseRule::Insensitive;
  const auto same = [fold](char a, char b) {
    return fold ? ToUpperAscii(a) == ToUpperAscii(b) : a == b;
  };
  size_t g = 0;
  size_t n = 0;
  size_t star = std::string_view::npos;  // the last "*" met, to retry it with one more character
  size_t resume = 0;                     // where the name continues after that "*"
  while (n < name.size()) {
    if (g < glob.size() && glob[g] == '*') {
      star = g++;
      resume = n;
    } else if (g < glob.size() && glob[g] == '?') {
      ++g;
      n = NextCharacter(name, n);
    } else if (g < glob.size() && same(glob[g], name[n])) {
      ++g;
      ++n;
    } else if (star != std::string_view::npos) {
      g = star + 1;
      resume = NextCharacter(name, resume);
      n = resume;
    } else {
      return false;
    }
  }
  while (g < glob.size() && glob[g] == '*') ++g;
  return g == glob.size();
}

namespace {

// Places in a pattern, as bits: a pattern of fewer than 64 levels (any real one) needs no
// allocation.
class Places {
 public:
  explicit Places(size_t count) : words_((count + 63) / 64) {
    if (words_ > 1) heap_.assign(words_, 0);
  }
  bool Has(size_t place) const { return ((Words()[place / 64] >> (place % 64)) & 1) != 0; }
  void Add(size_t place) { Words()[place / 64] |= uint64_t{1} << (place % 64); }
  void Clear() { std::fill_n(Words(), words_, uint64_t{0}); }

 private:
  uint64_t* Words() { return words_ > 1 ? heap_.data() : &inline_; }
  const uint64_t* Words() const { return words_ > 1 ? heap_.data() : &inline_; }

  size_t words_;
  uint64_t inline_ = 0;
  std::vector<uint64_t> heap_;
};

}  // namespace

bool ExcludeMatcher::MatchLevels(const Pattern& p, const std::vector<std::string_view>& path,
                                 bool each_prefix) const {
  const std::vector<std::string>& levels = p.levels;
  const size_t end = levels.size();  // the place past the pattern's last level: all of it held
  const auto any_levels = [&levels](size_t place) { return levels[place] == kAnyLevels; };
  // A "**" may take no level, and the place after it is reached as well; not a trailing one,
  // which holds what is inside its folder: at least one more level.
  const auto skip_empty = [&](Places& places) {
    for (size_t place = 0; place + 1 < end; ++place) {
      if (places.Has(place) && any_levels(place)) places.Add(place + 1);
    }
  };
  Places now(end + 1);
  Places next(end + 1);
  now.Add(0);
  skip_empty(now);
  for (size_t i = 0; i < path.size(); ++i) {
    next.Clear();
    bool left = false;  // some place can still go on
    for (size_t place = 0; place < end; ++place) {
      if (!now.Has(place)) continue;
      if (any_levels(place)) {
        next.Add(place);      // the "**" takes this level, and may take more
        next.Add(place + 1);  // or ends with it
        left = true;
        continue;
      }
      if (comparisons_) comparisons_->fetch_add(1, std::memory_order_relaxed);
      if (MatchName(levels[place], path[i])) {
        next.Add(place + 1);
        left = true;
      }
    }
    if (!left) return false;
    skip_empty(next);
    std::swap(now, next);
    // The first i + 1 levels: a folder when more follow, else the file itself.
    if (each_prefix && now.Has(end) && (i + 1 < path.size() || !p.folders_only)) return true;
  }
  return !each_prefix && now.Has(end);
}

bool ExcludeMatcher::Matches(std::string_view relative, bool is_folder) const {
  if (patterns_.empty()) return false;
  const std::vector<std::string_view> path = SplitLevels(relative);
  if (path.empty()) return false;  // the watched folder itself is never excluded
  for (const Pattern& p : patterns_) {
    if (p.folders_only && !is_folder) continue;
    if (MatchLevels(p, path, false)) return true;
  }
  return false;
}

bool ExcludeMatcher::Covers(std::string_view relative) const {
  if (patterns_.empty()) return false;
  const std::vector<std::string_view> path = SplitLevels(relative);
  // The file itself, or any of its folders: one pass over the path finds each.
  for (const Pattern& p : patterns_) {
    if (MatchLevels(p, path, true)) return true;
  }
  return false;
}

}  // namespace bw
