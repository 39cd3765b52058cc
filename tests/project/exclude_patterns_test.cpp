#include "project/exclude_patterns.h"

#include <gtest/gtest.h>

#include <string>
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

}  // namespace
}  // namespace bw
