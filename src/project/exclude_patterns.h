// The exclude patterns of a project: paths below the watched folder that the project leaves out
// altogether. The walk does not enter an excluded folder nor report an excluded file, the
// comparison takes no baseline record under them for deleted, and the synchronisation plans
// nothing for them, so a file there is neither read, listed, reported, copied nor deleted.
//
// The syntax is small on purpose, and what it does not support is refused rather than read as
// something else:
//   *   any run of characters within one name (never across "/")
//   ?   one character within one name
//   **  as a whole level: any number of folders, none included ("a/**/b" holds "a/b")
//   a trailing "/" matches folders only; a leading "/" anchors the pattern at the watched folder,
//   otherwise it matches at any depth ("*.tmp" holds "a/b/x.tmp", "node_modules/" that folder
//   anywhere). A pattern ending in "/**" holds what is inside the folder, not the folder itself.
// Names compare under the project's letter-case rule (CaseRule), like the paths of its file list.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path_style.h"

namespace bw {

// Why `pattern` cannot be used (a text naming the pattern), or nullopt when it can.
std::optional<std::string> ExcludePatternProblem(std::string_view pattern);

// The first problem of a list of patterns, or nullopt when every one can be used.
std::optional<std::string> ExcludePatternsProblem(const std::vector<std::string>& patterns);

class ExcludeMatcher {
 public:
  // Excludes nothing.
  ExcludeMatcher() = default;
  // A pattern ExcludePatternProblem refuses is left out: it can only come from a hand-edited
  // project file, which the reader refuses before anything is checked.
  ExcludeMatcher(const std::vector<std::string>& patterns, CaseRule rule);

  bool empty() const { return patterns_.empty(); }

  // Whether `relative` (a path below the watched folder, "/" or the host's separator between
  // levels) is excluded as itself: a folder when `is_folder`, else a file. Its folders are not
  // looked at; the walk never gets below an excluded one.
  bool Matches(std::string_view relative, bool is_folder) const;

  // Whether the file `relative` lies outside the project's scope: it is excluded, or one of its
  // folders is. For records found in a file list rather than by a walk.
  bool Covers(std::string_view relative) const;

  // Adds every comparison of one name with one level of a pattern to `counter` (null: none are
  // counted). Matching a path costs at most its levels times a pattern's levels such comparisons,
  // per pattern, whatever the "**" in it; this is how a test pins that.
  void CountComparisons(std::atomic<uint64_t>* counter) { comparisons_ = counter; }

 private:
  struct Pattern {
    std::vector<std::string> levels;  // "**" stands for any number of levels
    bool folders_only = false;
  };
  // Goes through `path` level by level, keeping every place in `p` the levels so far can have
  // led to, so each level is looked at once, whatever the "**" in `p`. With `each_prefix`, true as
  // soon as the first levels of the path, up to a folder, or all of them (unless `p` takes
  // folders only), are held by `p`; otherwise true when the whole path is.
  bool MatchLevels(const Pattern& p, const std::vector<std::string_view>& path,
                   bool each_prefix) const;
  bool MatchName(std::string_view glob, std::string_view name) const;

  std::vector<Pattern> patterns_;
  CaseRule rule_ = CaseRule::Sensitive;
  std::atomic<uint64_t>* comparisons_ = nullptr;
};

}  // namespace bw
