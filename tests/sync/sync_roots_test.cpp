/*
 * Tests the checks that decide whether a source and target folder may be synchronised.
 * SyncRootForm and LiesUnder work on path text alone, SyncFoldersProblem adds resolving links
 * through the real file system, and SyncRootsProblem works on opened folder handles.
 * SyncRootsProblem compares the folders' identity, probes whether the target takes a new file, and
 * clears stale temporaries from the target. test::FaultyFileSystem stands in for the real file
 * system where a case needs aliases or failing writes, and TempTree gives each case its own folder
 * tree.
 */
#include "sync/sync_roots.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "support/faulty_file_system.h"
#include "support/file_permissions.h"
#include "support/temp_tree.h"
#include "text/problem_text.h"

namespace bw {
namespace {

constexpr PathStyle kWin = PathStyle::Windows;
constexpr PathStyle kPosix = PathStyle::Posix;

// A root of "/" becomes the empty string and "C:\\" becomes "C:". The LiesUnder cases below treat
// the empty root as "/". A UNC share keeps its leading double separator.
TEST(SyncRootForm, DropsEveryTrailingSeparator) {
  EXPECT_EQ(SyncRootForm("/data/", kPosix), "/data");
  EXPECT_EQ(SyncRootForm("/data//", kPosix), "/data");
  EXPECT_EQ(SyncRootForm("/data", kPosix), "/data");
  EXPECT_EQ(SyncRootForm("/", kPosix), "");
  EXPECT_EQ(SyncRootForm("C:\\Data\\", kWin), "C:\\Data");
  EXPECT_EQ(SyncRootForm("C:\\", kWin), "C:");
  EXPECT_EQ(SyncRootForm("\\\\srv\\share\\", kWin), "\\\\srv\\share");
}

// Containment is decided at a separator boundary, so "/database/a" is not under "/data". Case
// matters for Posix paths but not for Windows paths. Any "." or ".." segment makes the answer
// false, even where the path would resolve inside the root, while names that merely begin with
// dots still count.
TEST(LiesUnder, StrictlyInsideWithoutDotSegments) {
  struct Case {
    const char* path;
    const char* root;
    PathStyle style;
    bool inside;
  } cases[] = {
      {"/data/a", "/data", kPosix, true},
      {"/data/sub/a", "/data", kPosix, true},
      {"/data", "/data", kPosix, false},
      {"/data/", "/data", kPosix, false},
      {"/database/a", "/data", kPosix, false},
      {"/Data/a", "/data", kPosix, false},
      {"/data/../x", "/data", kPosix, false},
      {"/data/sub/./a", "/data", kPosix, false},
      {"/data/..a", "/data", kPosix, true},  // dots inside a name are fine
      {"/anything", "", kPosix, true},       // under "/"
      {"C:\\DATA\\a", "c:\\data", kWin, true},
      {"C:\\Data2\\a", "C:\\Data", kWin, false},
      {"C:\\a", "C:", kWin, true},
  };
  for (const auto& c : cases) {
    // The streamed text names the failing pair, since one loop runs all the cases.
    EXPECT_EQ(LiesUnder(c.path, c.root, c.style), c.inside) << c.path << " in " << c.root;
  }
}

// Only whether a problem is returned is checked, not its text. A pair is refused when it is equal
// once trailing separators are dropped, when either path lies under the other, when either is the
// root, empty or relative, or when a ".." segment appears. "/srv/data-mirror" passes because
// nesting is judged by whole segments.
TEST(SyncFoldersProblem, RefusesEqualNestedAndRelativeFolders) {
  FileSystem& fs = RealFileSystem();
  struct Case {
    const char* source;
    const char* target;
    PathStyle style;
    bool refused;
  } cases[] = {
      {"/srv/data", "/srv/mirror", kPosix, false},
      {"/srv/data", "/srv/data-mirror", kPosix, false},
      {"/srv/data", "/srv/data", kPosix, true},
      {"/srv/data/", "/srv/data", kPosix, true},
      {"/srv/data", "/srv/data/mirror", kPosix, true},
      {"/srv/data/inner", "/srv/data", kPosix, true},
      {"/", "/srv/mirror", kPosix, true},
      {"/srv/data", "/", kPosix, true},
      {"/srv/data", "", kPosix, true},
      {"/srv/data", "mirror", kPosix, true},
      {"/srv/data", "/srv/x/../data", kPosix, true},
      {"C:\\Data", "c:\\DATA\\Mirror", kWin, true},
      {"C:\\Data\\", "C:\\data", kWin, true},
      {"C:\\Data", "D:\\Data", kWin, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SyncFoldersProblem(fs, c.source, c.target, c.style).has_value(), c.refused)
        << c.source << " -> " << c.target;
  }
}

// "link-to-data" names the same folder as "data", so the equal pair and the nesting are caught
// only by resolving the link.
TEST(SyncFoldersProblem, SeesNestingThroughALink) {
  test::TempTree t;
  t.MakeFolder("data");
  ASSERT_EQ(::symlink(t.Path("data").c_str(), t.Path("link-to-data").c_str()), 0);
  FileSystem& fs = RealFileSystem();
  EXPECT_TRUE(SyncFoldersProblem(fs, t.Path("data"), t.Path("link-to-data")));
  // The target need not exist yet: its existing part is resolved.
  EXPECT_TRUE(SyncFoldersProblem(fs, t.Path("data"), t.Path("link-to-data/mirror/deeper")));
  // Here the source reaches inside "data" through the link, so the source lies under the target
  // once resolved.
  EXPECT_TRUE(SyncFoldersProblem(fs, t.Path("link-to-data/sub"), t.Path("data")));
  EXPECT_FALSE(SyncFoldersProblem(fs, t.Path("data"), t.Path("mirror")));
  // A target none of whose folders exist is not refused.
  EXPECT_FALSE(SyncFoldersProblem(fs, t.Path("data"), t.Path("not/there/yet")));
}

// The roots of a run compared by what the folders are: a second name for one folder (a bind mount,
// played here by the test file system's aliases) must not let the run write into the watched tree.
TEST(SyncRootsProblem, FindsEitherRootInsideTheOtherByIdentity) {
  struct Case {
    const char* name;
    const char* alias_in_target;  // this folder below the target ...
    const char* aliased_to;       // ... is this folder below the base ("" = nothing aliased)
    bool target_is_alias;         // the target root itself is an alias of base/data/sub
    bool refused;
  } cases[] = {
      {"distinct folders", "", "", false, false},
      {"target is a watched sub-folder", "", "", true, true},
      {"watched folder inside the target", "deep/mnt", "data", false, true},
      {"watched sub-folder inside the target", "deep/mnt", "data/sub", false, true},
      {"target loops onto itself", "deep/loop", "mirror", false, false},
  };
  // Each case builds its own tree and file system, so aliases set for one case never reach the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempTree t(
        {{"data/sub/a.txt", "a"}, {"mirror/deep/mnt/x", "x"}, {"mirror/deep/loop/y", "y"}});
    test::FaultyFileSystem fs;
    // The alias hides the watched tree at a folder below the target. This can only be found by
    // walking the target and comparing what each folder is. The looping alias maps part of the
    // target onto the target itself, and it must not be refused.
    if (*c.aliased_to) fs.aliases[t.Path("mirror/") + c.alias_in_target] = t.Path(c.aliased_to);
    if (c.target_is_alias) fs.aliases[t.Path("mirror")] = t.Path("data/sub");
    auto source = fs.OpenFolderRoot(t.Path("data"));
    auto target = fs.OpenFolderRoot(t.Path("mirror"));
    ASSERT_TRUE(source && target);
    StopToken stop;
    auto problem = SyncRootsProblem(*source, *target, stop);
    EXPECT_EQ(problem.has_value(), c.refused) << (problem ? ProblemText(*problem) : "");
  }
}

// Unlike the name-based check above, this one compares opened handles that reach one folder by two
// names. It also checks that the refusal touches nothing in the source.
TEST(SyncRootsProblem, OneFolderUnderTwoNamesIsRefused) {
  test::TempTree t({{"data/a.txt", "a"}});
  ASSERT_EQ(::symlink(t.Path("data").c_str(), t.Path("other-name").c_str()), 0);
  FileSystem& fs = RealFileSystem();
  auto source = fs.OpenFolderRoot(t.Path("data"));
  auto target = fs.OpenFolderRoot(t.Path("other-name"));
  StopToken stop;
  auto problem = SyncRootsProblem(*source, *target, stop);
  ASSERT_TRUE(problem);
  EXPECT_NE(ProblemText(*problem).find(kSyncRefusedMessage), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(t.Path("data/a.txt")));
}

TEST(SyncRootsProblem, ATargetThatTakesNoFileIsOneProblem) {
  test::TempTree t({{"data/a.txt", "a"}, {"mirror/b.txt", "b"}});
  test::FaultyFileSystem fs;
  // Writes under "mirror" fail in the test file system, so the probe for a new file fails, with
  // the read-only error giving the reason.
  fs.failing_writes.insert(t.Path("mirror"));
  auto source = fs.OpenFolderRoot(t.Path("data"));
  auto target = fs.OpenFolderRoot(t.Path("mirror"));
  StopToken stop;
  auto problem = SyncRootsProblem(*source, *target, stop);
  ASSERT_TRUE(problem);
  EXPECT_EQ(ProblemText(*problem), std::string(kSyncRefusedMessage) + "the target folder " +
                                       t.Path("mirror") +
                                       " takes no new file (Read-only file system).");
  // The extra false argument turns the write probe off, so the same unwritable target then raises
  // no problem.
  EXPECT_FALSE(SyncRootsProblem(*source, *target, stop, false)) << "nothing to write, no probe";
}

TEST(SyncRootsProblem, AReadOnlyTargetIsRefusedForReal) {
  // The test is skipped where the process can write into a folder regardless of its mode bits,
  // since the probe would then succeed.
  if (!test::FilePermissionsAreEnforced()) GTEST_SKIP() << "this process writes into any folder";
  test::TempTree t({{"data/a.txt", "a"}, {"mirror/b.txt", "b"}});
  ASSERT_EQ(::chmod(t.Path("mirror").c_str(), 0555), 0);
  auto source = RealFileSystem().OpenFolderRoot(t.Path("data"));
  auto target = RealFileSystem().OpenFolderRoot(t.Path("mirror"));
  StopToken stop;
  auto problem = SyncRootsProblem(*source, *target, stop);
  ::chmod(t.Path("mirror").c_str(), 0755);
  ASSERT_TRUE(problem);
  EXPECT_NE(ProblemText(*problem).find("takes no new file (Permission denied)"), std::string::npos);
}

// What a killed run left in the target goes; the watched folder is never touched.
TEST(SyncRootsProblem, ClearsStaleTemporariesInTheTargetOnly) {
  // The name has the form of a temporary file, and a copy of it is placed in both trees.
  const std::string stale = ".a.txt.bwtmp-4194999-0";
  test::TempTree t({{"data/sub/" + stale, "p"},
                    {"mirror/sub/deeper/" + stale, "partial"},
                    {"mirror/sub/a.txt", "a"}});
  // Both copies are dated an hour back so that their age does not protect them. The copy under
  // "data" surviving then shows that the clearing is confined to the target.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(t.Path("data/sub/" + stale), old);
  std::filesystem::last_write_time(t.Path("mirror/sub/deeper/" + stale), old);
  auto source = RealFileSystem().OpenFolderRoot(t.Path("data"));
  auto target = RealFileSystem().OpenFolderRoot(t.Path("mirror"));
  StopToken stop;
  EXPECT_FALSE(SyncRootsProblem(*source, *target, stop));
  EXPECT_FALSE(std::filesystem::exists(t.Path("mirror/sub/deeper/" + stale)));
  EXPECT_TRUE(std::filesystem::exists(t.Path("mirror/sub/a.txt")));
  EXPECT_TRUE(std::filesystem::exists(t.Path("data/sub/" + stale)));
}

}  // namespace
}  // namespace bw
