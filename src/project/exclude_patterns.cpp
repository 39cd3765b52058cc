#include "project/exclude_patterns.h"

#include <span>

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

template <typename NameMatch>
bool MatchFrom(std::span<const std::string> pattern, std::span<const std::string_view> path,
               const NameMatch& match_name) {
  if (pattern.empty()) return path.empty();
  if (pattern.front() == kAnyLevels) {
    // A trailing "**" holds what is inside its folder: at least one more level.
    if (pattern.size() == 1) return !path.empty();
    for (size_t skip = 0; skip <= path.size(); ++skip) {
      if (MatchFrom(pattern.subspan(1), path.subspan(skip), match_name)) return true;
    }
    return false;
  }
  return !path.empty() && match_name(pattern.front(), path.front()) &&
         MatchFrom(pattern.subspan(1), path.subspan(1), match_name);
}

}  // namespace

bool ExcludeMatcher::MatchLevels(const Pattern& p,
                                 const std::vector<std::string_view>& path) const {
  return MatchFrom(
      std::span<const std::string>(p.levels), std::span<const std::string_view>(path),
      [this](std::string_view glob, std::string_view name) { return MatchName(glob, name); });
}

bool ExcludeMatcher::Matches(std::string_view relative, bool is_folder) const {
  if (patterns_.empty()) return false;
  const std::vector<std::string_view> path = SplitLevels(relative);
  if (path.empty()) return false;  // the watched folder itself is never excluded
  for (const Pattern& p : patterns_) {
    if (p.folders_only && !is_folder) continue;
    if (MatchLevels(p, path)) return true;
  }
  return false;
}

bool ExcludeMatcher::Covers(std::string_view relative) const {
  if (patterns_.empty()) return false;
  std::vector<std::string_view> path = SplitLevels(relative);
  // The file itself, then each of its folders from the deepest up.
  for (bool is_folder = false; !path.empty(); path.pop_back(), is_folder = true) {
    for (const Pattern& p : patterns_) {
      if (p.folders_only && !is_folder) continue;
      if (MatchLevels(p, path)) return true;
    }
  }
  return false;
}

}  // namespace bw
