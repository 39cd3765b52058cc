#include "project/exclude_patterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bw {
namespace {

enum Kind { kFile, kFolder };

struct MatchCase {
  const char* pattern;
  const char* path;
  Kind kind;
  bool excluded;
};

// One pattern at a time against one path, as the walk asks: the path itself, a file or a folder.
const MatchCase kMatchCases[] = {
    // "*" and "?" within one name, at any depth when not anchored.
    {"*.tmp", "x.tmp", kFile, true},
    {"*.tmp", "a/b/x.tmp", kFile, true},
    {"*.tmp", "x.tmp.keep", kFile, false},
    {"*.tmp", "x.TMP", kFile, false},
    {"*.tmp", "tmp", kFile, false},
    {"*.tmp", ".tmp", kFile, true},  // "*" may be empty, so a hidden name matches too
    {"*", "anything", kFile, true},
    {"?.txt", "a.txt", kFile, true},
    {"?.txt", "ab.txt", kFile, false},
    {"?.txt", ".txt", kFile, false},
    {"?.txt", "é.txt", kFile, true},  // one character, not one byte
    {"a*b*c", "aXbYc", kFile, true},
    {"a*b*c", "abbbc", kFile, true},
    {"a*b*c", "aXbY", kFile, false},
    {"*.tar.gz", "backup.tar.gz", kFile, true},
    {"*.tar.gz", "backup.gz", kFile, false},
    {"*", "a/b", kFile, true},  // at any depth
    // "*" never crosses "/".
    {"a*c", "ab/c", kFile, false},
    {"/a*", "a/b", kFile, false},
    {"/*.log", "x.log", kFile, true},
    {"/*.log", "sub/x.log", kFile, false},
    // Names, hidden ones included.
    {".env", ".env", kFile, true},
    {".env", "app/.env", kFile, true},
    {".env", "app/.envrc", kFile, false},
    {"Thumbs.db", "pics/Thumbs.db", kFile, true},
    {"Thumbs.db", "pics/thumbs.db", kFile, false},  // letter case counts under the POSIX rule
    // A trailing "/": folders only.
    {"node_modules/", "node_modules", kFolder, true},
    {"node_modules/", "web/app/node_modules", kFolder, true},
    {"node_modules/", "node_modules", kFile, false},
    {"node_modules", "node_modules", kFile, true},
    {"node_modules", "node_modules", kFolder, true},
    // A leading "/": at the watched folder only.
    {"/build/", "build", kFolder, true},
    {"/build/", "src/build", kFolder, false},
    {"/build", "build", kFile, true},
    {"/src/gen", "src/gen", kFolder, true},
    {"/src/gen", "x/src/gen", kFolder, false},
    // Not anchored, a pattern with levels starts at any depth.
    {"src/gen", "x/src/gen", kFolder, true},
    {"src/gen", "src/x/gen", kFolder, false},
    // "**" at the start, in the middle and at the end.
    {"**/.cache/", ".cache", kFolder, true},
    {"**/.cache/", "home/u/.cache", kFolder, true},
    {"**/.cache/", "home/u/.cache", kFile, false},
    {"/**/x.o", "x.o", kFile, true},
    {"/**/x.o", "a/b/c/x.o", kFile, true},
    {"/a/**/b", "a/b", kFile, true},
    {"/a/**/b", "a/x/b", kFile, true},
    {"/a/**/b", "a/x/y/z/b", kFile, true},
    {"/a/**/b", "a/x/y/z/bb", kFile, false},
    {"/a/**/b", "c/a/x/b", kFile, false},
    {"/a/**/*.c", "a/x/y.c", kFile, true},
    {"/a/**", "a/x", kFile, true},
    {"/a/**", "a/x/y", kFolder, true},
    {"/a/**", "a", kFolder, false},  // what is inside, not the folder
    {"/a/**", "b/x", kFile, false},
    {"**", "a", kFile, true},
    {"/**/**/b", "b", kFile, true},
    {"/a/**/**/b", "a/x/y/b", kFile, true},
    // The watched folder itself is never excluded.
    {"*", "", kFolder, false},
};

TEST(ExcludeMatcher, MatchesOnePathAsTheWalkMeetsIt) {
  for (const MatchCase& c : kMatchCases) {
    ASSERT_EQ(ExcludePatternProblem(c.pattern), std::nullopt) << c.pattern;
    const ExcludeMatcher matcher({c.pattern}, CaseRule::Sensitive);
    EXPECT_EQ(matcher.Matches(c.path, c.kind == kFolder), c.excluded)
        << "pattern " << c.pattern << ", " << (c.kind == kFolder ? "folder " : "file ") << c.path;
  }
}

TEST(ExcludeMatcher, FollowsTheLetterCaseRuleOfTheProject) {
  struct Case {
    const char* pattern;
    const char* path;
    bool sensitive;
    bool insensitive;
  };
  const Case cases[] = {
      {"*.TMP", "a.tmp", false, true},   {"Thumbs.db", "THUMBS.DB", false, true},
      {"/Build/", "build", false, true}, {"?.Txt", "A.tXT", false, true},
      {"*.tmp", "a.tmp", true, true},    {"*.tmp", "a.tmq", false, false},
  };
  for (const Case& c : cases) {
    const bool folder = std::string(c.pattern).ends_with('/');
    EXPECT_EQ(ExcludeMatcher({c.pattern}, CaseRule::Sensitive).Matches(c.path, folder), c.sensitive)
        << c.pattern << " " << c.path;
    EXPECT_EQ(ExcludeMatcher({c.pattern}, CaseRule::Insensitive).Matches(c.path, folder),
              c.insensitive)
        << c.pattern << " " << c.path;
  }
}

TEST(ExcludeMatcher, CoversFilesInsideExcludedFolders) {
  const ExcludeMatcher matcher({"node_modules/", "/build/", "*.tmp", "/docs/**/draft"},
                               CaseRule::Sensitive);
  struct Case {
    const char* path;
    bool covered;
  };
  const Case cases[] = {
      {"web/node_modules/lib/index.js", true},
      {"node_modules/a", true},
      {"node_modules", false},  // a file of that name: the pattern takes folders only
      {"build/out/app", true},
      {"src/build/app", false},
      {"a/b/c.tmp", true},
      {"a.tmp/inside.txt", true},  // "*.tmp" holds a folder of that name too
      {"docs/x/draft/notes.txt", true},
      {"docs/draft", true},
      {"docs/drafts/notes.txt", false},
      {"src/main.cpp", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(matcher.Covers(c.path), c.covered) << c.path;
  EXPECT_FALSE(ExcludeMatcher().Covers("a/b.tmp"));
  EXPECT_TRUE(ExcludeMatcher().empty());
}

TEST(ExcludeMatcher, RefusesWhatItDoesNotSupportNamingThePattern) {
  const char* refused[] = {"",       "/",  "//",   "a//b", "***",  "a**",  "**b/",  "x/**y",
                           "[ab].c", "a]", "a\\b", "./a",  "a/..", "a\nb", "/ /a//"};
  for (const char* pattern : refused) {
    EXPECT_NE(ExcludePatternProblem(pattern), std::nullopt) << "accepted: " << pattern;
    const auto message = ExcludePatternsProblem({"*.tmp", pattern});
    ASSERT_NE(message, std::nullopt) << pattern;
    EXPECT_NE(message->find("\"" + std::string(pattern) + "\""), std::string::npos) << *message;
  }
  // A refused pattern in a list read from a file excludes nothing rather than something else.
  EXPECT_TRUE(ExcludeMatcher({"[ab].c"}, CaseRule::Sensitive).empty());
  const char* accepted[] = {"a b", "*", "**", "/**/", "é?", "#x", "a;b", "%41", " lead"};
  for (const char* pattern : accepted) {
    EXPECT_EQ(ExcludePatternProblem(pattern), std::nullopt) << "refused: " << pattern;
  }
  EXPECT_EQ(ExcludePatternsProblem({"*.tmp", "/build/"}), std::nullopt);
}

// The matcher as it first was, level by level: "**" tried with every number of levels in turn,
// which costs exponential time with many of them. Names are compared by the matcher itself
// through a one-level anchored pattern, which holds no "**".
class BacktrackingReference {
 public:
  BacktrackingReference(const std::string& pattern, CaseRule rule) : rule_(rule) {
    std::string_view rest = pattern;
    const bool anchored = rest.front() == '/';
    if (anchored) rest.remove_prefix(1);
    folders_only_ = rest.back() == '/';
    if (folders_only_) rest.remove_suffix(1);
    std::vector<std::string> given;
    for (size_t start = 0;;) {
      const size_t slash = rest.find('/', start);
      given.emplace_back(rest.substr(start, slash - start));
      if (slash == std::string_view::npos) break;
      start = slash + 1;
    }
    if (!anchored && given.front() != "**") levels_.emplace_back("**");
    for (const std::string& level : given) {
      if (level == "**" && !levels_.empty() && levels_.back() == "**") continue;
      levels_.push_back(level);
    }
  }

  bool Matches(const std::vector<std::string>& path, bool is_folder) const {
    if (path.empty() || (folders_only_ && !is_folder)) return false;
    return From(levels_, path);
  }

  bool Covers(std::vector<std::string> path) const {
    for (bool is_folder = false; !path.empty(); path.pop_back(), is_folder = true) {
      if (Matches(path, is_folder)) return true;
    }
    return false;
  }

 private:
  bool From(std::span<const std::string> pattern, std::span<const std::string> path) const {
    if (pattern.empty()) return path.empty();
    if (pattern.front() == "**") {
      if (pattern.size() == 1) return !path.empty();
      for (size_t skip = 0; skip <= path.size(); ++skip) {
        if (From(pattern.subspan(1), path.subspan(skip))) return true;
      }
      return false;
    }
    return !path.empty() &&
           ExcludeMatcher({"/" + pattern.front()}, rule_).Matches(path.front(), false) &&
           From(pattern.subspan(1), path.subspan(1));
  }

  std::vector<std::string> levels_;
  bool folders_only_ = false;
  CaseRule rule_;
};

std::string Joined(const std::vector<std::string>& levels) {
  std::string text;
  for (const std::string& level : levels) text += (text.empty() ? "" : "/") + level;
  return text;
}

TEST(ExcludeMatcher, GivesWhatTheBacktrackingMatcherGaveForEveryPatternAndPath) {
  const std::vector<std::string> pattern_levels = {"a", "b", "*", "?", "a*", "*b", "**", "A"};
  const std::vector<std::string> names = {"a", "b", "ab", "ba", "x", "A", "é"};
  std::mt19937 random(30);
  const auto pick = [&random](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
  };
  const auto up_to = [&random](size_t most) {
    return std::uniform_int_distribution<size_t>(0, most)(random);
  };
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::string> levels(1 + up_to(4));
    for (std::string& level : levels) level = pick(pattern_levels);
    std::string pattern = Joined(levels);
    if (up_to(1) == 1) pattern = "/" + pattern;
    if (up_to(2) == 2) pattern += "/";
    ASSERT_EQ(ExcludePatternProblem(pattern), std::nullopt) << pattern;
    std::vector<std::string> path(up_to(6));
    for (std::string& name : path) name = pick(names);
    const CaseRule rule = up_to(3) == 0 ? CaseRule::Insensitive : CaseRule::Sensitive;
    const ExcludeMatcher matcher({pattern}, rule);
    const BacktrackingReference reference(pattern, rule);
    const std::string relative = Joined(path);
    for (bool is_folder : {false, true}) {
      ASSERT_EQ(matcher.Matches(relative, is_folder), reference.Matches(path, is_folder))
          << "pattern " << pattern << ", " << (is_folder ? "folder " : "file ") << relative;
    }
    ASSERT_EQ(matcher.Covers(relative), reference.Covers(path))
        << "pattern " << pattern << ", covers " << relative;
  }
}

// Ten "**" against forty levels took the backtracking matcher minutes: it tried every way of
// sharing the levels among them. Each level of the path is now compared with each level of the
// pattern at most once.
TEST(ExcludeMatcher, ManyAnyLevelsCostNoMoreThanTheLevelsTimesThePattern) {
  std::string pattern;
  for (int k = 0; k < 10; ++k) pattern += "**/a*/";
  pattern += "b";
  const size_t pattern_levels = 21;
  std::string deep;
  for (int level = 0; level < 39; ++level) deep += "a/";
  struct Case {
    std::string path;
    bool excluded;
  };
  const Case cases[] = {{deep + "c", false}, {deep + "b", true}, {"a/b", false}};
  for (const Case& c : cases) {
    std::atomic<uint64_t> comparisons{0};
    ExcludeMatcher matcher({pattern}, CaseRule::Sensitive);
    matcher.CountComparisons(&comparisons);
    const size_t levels = static_cast<size_t>(std::count(c.path.begin(), c.path.end(), '/')) + 1;
    EXPECT_EQ(matcher.Matches(c.path, false), c.excluded) << c.path;
    EXPECT_LE(comparisons.load(), levels * pattern_levels) << c.path;
    comparisons = 0;
    EXPECT_EQ(matcher.Covers(c.path), c.excluded) << c.path;
    EXPECT_LE(comparisons.load(), levels * pattern_levels) << c.path;
  }
}

}  // namespace
}  // namespace bw
