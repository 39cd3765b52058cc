/*
 * Tests FolderRecursion, which walks a folder and reports regular files to a listener, and
 * ParallelFolderWalk, which lists on several threads and must report exactly what the one-thread
 * walk reports. Recorder logs every listener call as a line of text, so a test can check both
 * which files came and the order of calls. Prefixed turns relative names into sorted full paths
 * that can be compared with Recorder::Sorted. Trees are real folders made by TempTree;
 * FaultyFileSystem makes chosen folders unlistable or unreachable, or runs a hook before an
 * operation. Every FolderRecursion here gets its listener through SetListener before the walk is
 * started.
 */
#include "project/folder_recursion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/path_style.h"
#include "support/faulty_file_system.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

// Records every event as a line, so tests can look at both content and order.
class Recorder : public FolderRecursionListener {
 public:
  // Holds file paths in the order the walk reported them; the parallel test compares this order
  // directly.
  std::vector<std::string> files;
  std::vector<std::string> events;
  // When set, the first reported file asks this walker to stop, so a test can see how soon a stop
  // takes effect.
  FolderRecursion* stop_after_first = nullptr;

  // The size argument is not recorded; the parallel test checks sizes through ListedFile instead.
  void FileFound(const std::string& path, const std::string& folder, int64_t) override {
    files.push_back(path);
    events.push_back("file " + path + " in " + folder);
    // The stop is requested from inside the callback, while the walk is still running.
    if (stop_after_first) stop_after_first->StopSearching();
  }
  void PathFound(const std::string& folder) override { events.push_back("path " + folder); }
  void SearchPath(const std::string& folder) override { events.push_back("search " + folder); }
  void PathStart() override { events.push_back("pathstart"); }
  void FileStart() override { events.push_back("filestart"); }
  void FinishedSearching() override { events.push_back("finished"); }

  // Sorts a copy, so that files and events keep the reported order for other assertions.
  std::vector<std::string> Sorted() const {
    auto out = files;
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Takes the list by value so it can be rewritten and sorted without touching the caller's list;
// {"sub/b", "a"} becomes the root path plus "/a", then the root path plus "/sub/b", in the same
// order Sorted uses.
std::vector<std::string> Prefixed(const test::TempTree& t, std::vector<std::string> rel) {
  for (auto& r : rel) r = t.Path(r);
  std::sort(rel.begin(), rel.end());
  return rel;
}

// Names starting with a dot, files inside a folder starting with a dot, both links and the named
// pipe are all absent from the expected result; only the three plain files remain.
TEST(FolderRecursion, ReportsVisibleRegularFilesOnly) {
  test::TempTree t({{"a.txt", "a"},
                    {".hidden", "h"},
                    {"sub/b.gif", "b"},
                    {".cache/inside.txt", "x"},
                    {"sub/deeper/c", "c"}});
  ASSERT_EQ(::symlink(t.Path("a.txt").c_str(), t.Path("link-to-a").c_str()), 0);
  // If this link back to the root were followed, the walk would enter the tree again and again;
  // finishing with exactly three files shows that it is not followed.
  ASSERT_EQ(::symlink(t.root().c_str(), t.Path("sub/loop").c_str()), 0);  // a link loop
  ASSERT_EQ(::mkfifo(t.Path("pipe").c_str(), 0600), 0);
  FolderRecursion walk(RealFileSystem());
  Recorder rec;
  walk.SetListener(&rec);
  // The third argument turns descent into sub-folders on.
  EXPECT_TRUE(walk.RecurseFolder(t.root(), false, true));
  EXPECT_EQ(rec.Sorted(), Prefixed(t, {"a.txt", "sub/b.gif", "sub/deeper/c"}));
}

TEST(FolderRecursion, TrailingSeparatorWalksTheSameAndSubfoldersOffStaysOnTop) {
  test::TempTree t({{"a", "1"}, {"sub/b", "2"}});
  // Runs with and without sub-folders; identical event logs mean a trailing separator never
  // doubles a separator in any reported path.
  for (bool sub : {true, false}) {
    Recorder plain, trailing;
    FolderRecursion w1(RealFileSystem()), w2(RealFileSystem());
    w1.SetListener(&plain);
    w2.SetListener(&trailing);
    EXPECT_TRUE(w1.RecurseFolder(t.root(), false, sub));
    EXPECT_TRUE(w2.RecurseFolder(t.root() + "/", false, sub));
    EXPECT_EQ(plain.events, trailing.events);
    // With sub-folders off, only the top folder's own file is reported and sub/b is left out.
    EXPECT_EQ(plain.Sorted(), sub ? Prefixed(t, {"a", "sub/b"}) : Prefixed(t, {"a"}));
  }
}

// Folders are discovered depth-first, all direct sub-folders first, then read from the last one
// back, so the top folder's own files come last.
TEST(FolderRecursion, FolderOrderAndEvents) {
  test::TempTree t({{"top.txt", "t"}, {"x/in-x", "1"}, {"x/y/in-y", "2"}});
  FolderRecursion walk(RealFileSystem());
  Recorder rec;
  walk.SetListener(&rec);
  // StartSearch produces the complete sequence of events checked below, from pathstart to
  // finished.
  EXPECT_TRUE(walk.StartSearch(t.root(), true));
  // Trace: x and then x/y are found first; after filestart, x/y is read first because it was found
  // last, then x, then the top folder. File events name their folder with a trailing separator,
  // while search and path events name it without one.
  std::vector<std::string> expected = {
      "pathstart",
      "search " + t.Path("x"),
      "search " + t.Path("x/y"),
      "filestart",
      "file " + t.Path("x/y/in-y") + " in " + t.Path("x/y/"),
      "path " + t.Path("x/y"),
      "file " + t.Path("x/in-x") + " in " + t.Path("x/"),
      "path " + t.Path("x"),
      "file " + t.Path("top.txt") + " in " + t.root() + "/",
      "finished",
  };
  // Comparing the whole vector fixes the order of events, not just which events happen.
  EXPECT_EQ(rec.events, expected);
}

// Three files, with a stop requested while the first one is being reported.
TEST(FolderRecursion, StopFromListenerEndsBeforeNextFile) {
  test::TempTree t({{"a", "1"}, {"b", "2"}, {"c", "3"}});
  FolderRecursion walk(RealFileSystem());
  Recorder rec;
  rec.stop_after_first = &walk;
  walk.SetListener(&rec);
  // The stopped walk returns false, and none of the other two files is reported.
  EXPECT_FALSE(walk.RecurseFolder(t.root(), false, true));
  EXPECT_EQ(rec.files.size(), 1u);
  // A scanner is used for one walk: the flag stays set.
  EXPECT_FALSE(walk.RecurseFolder(t.root(), false, true));
}

// A sub-folder the walk cannot list, for whatever reason, is left out with everything below it
// and named with the reason; the walk goes on with the others. Only the walked folder itself
// failing ends the walk.
TEST(FolderRecursion, ASubfolderItCannotListIsLeftOutAndNamed) {
  using Arrange = std::function<void(const test::TempTree&, test::FaultyFileSystem&)>;
  // Each case has a name for failure messages, a hook that sets up the fault, and the reason text
  // the failure must carry.
  struct Case {
    const char* name;
    Arrange arrange;
    const char* reason;
  } cases[] = {
      {"not listable",
       [](const test::TempTree& t, test::FaultyFileSystem& fs) {
         // The folder can be found but not listed.
         fs.unlistable_folders.insert(t.Path("data/locked"));
       },
       "Permission denied"},
      {"not reachable",
       [](const test::TempTree& t, test::FaultyFileSystem& fs) {
         // The folder cannot be reached at all; the expected reason is the same as for a folder
         // that cannot be listed.
         fs.unreachable.insert(t.Path("data/locked"));
       },
       "Permission denied"},
      // Swapped for a link to a folder outside between being found and being listed: the walk
      // must not go through the link.
      {"swapped for a link",
       [](const test::TempTree& t, test::FaultyFileSystem& fs) {
         // The hook runs just before data/locked is listed: it moves the real folder away and puts
         // a link to outside in its place. outside/secret is then missing from the result only if
         // the walk refuses to list through the link.
         fs.before_operation = [&t](std::string_view operation, const std::string& path) {
           if (operation != "list" || path != t.Path("data/locked")) return;
           ASSERT_EQ(::rename(path.c_str(), t.Path("moved").c_str()), 0);
           ASSERT_EQ(::symlink(t.Path("outside").c_str(), path.c_str()), 0);
         };
       },
       "a symbolic link is in the way, and links are never followed"},
  };
  // Each case gets a new tree and file system, because the link case moves folders on disk.
  for (const auto& c : cases) {
    test::TempTree t({{"data/a", "1"},
                      {"data/locked/b", "2"},
                      {"data/locked/deeper/c", "3"},
                      {"data/open/d", "4"},
                      {"outside/secret", "5"}});
    test::FaultyFileSystem fs;
    c.arrange(t, fs);
    FolderRecursion walk(fs);
    Recorder rec;
    walk.SetListener(&rec);
    // The walk still returns true because only a sub-folder failed; locked/b, locked/deeper/c and
    // outside/secret are all missing from the files.
    EXPECT_TRUE(walk.RecurseFolder(t.Path("data"), true, true)) << c.name;
    EXPECT_EQ(rec.Sorted(), Prefixed(t, {"data/a", "data/open/d"})) << c.name;
    // There is just one failure: locked/deeper is never reached, so it is not reported as a
    // failure of its own.
    ASSERT_EQ(walk.Failures().size(), 1u) << c.name;
    EXPECT_EQ(walk.Failures()[0].folder, t.Path("data/locked")) << c.name;
    EXPECT_EQ(walk.Failures()[0].reason, c.reason) << c.name;
    // A folder that was never read is not reported as walked.
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "path " + t.Path("data/locked")), 0)
        << c.name;
  }
}

// Covers a folder that exists but cannot be listed and a folder that does not exist.
TEST(FolderRecursion, TheWalkedFolderItselfUnreadableFailsTheWalk) {
  test::TempTree t({{"data/a", "1"}});
  test::FaultyFileSystem fs;
  fs.unlistable_folders.insert(t.Path("data"));
  for (const std::string& folder : {t.Path("data"), t.Path("no-such-folder")}) {
    FolderRecursion walk(fs);
    Recorder rec;
    walk.SetListener(&rec);
    // Either way the walk returns false, reports no file, and names the given folder as its only
    // failure; only a non-empty reason is required, since the reason differs between the two
    // causes.
    EXPECT_FALSE(walk.RecurseFolder(folder, false, true)) << folder;
    EXPECT_TRUE(rec.files.empty()) << folder;
    ASSERT_EQ(walk.Failures().size(), 1u) << folder;
    EXPECT_EQ(walk.Failures()[0].folder, folder);
    EXPECT_FALSE(walk.Failures()[0].reason.empty());
  }
}

// Checks how the filter is matched: "GIF" matches both a.gif and b.GIF, lowercase "gif" matches
// nothing, "README" matches the file without an extension, and an empty filter lets every file
// through.
TEST(FolderRecursion, ExtensionFilterIsExactUpperCase) {
  test::TempTree t({{"a.gif", "1"}, {"b.GIF", "2"}, {"c.jpg", "3"}, {"README", "4"}});
  struct Case {
    const char* filter;
    std::vector<std::string> expected;
  } cases[] = {
      {"GIF", {"a.gif", "b.GIF"}},
      {"gif", {}},
      {"README", {"README"}},
      {"", {"README", "a.gif", "b.GIF", "c.jpg"}},
  };
  for (const auto& c : cases) {
    FolderRecursion walk(RealFileSystem());
    Recorder rec;
    walk.SetListener(&rec);
    walk.FileExtention(c.filter);
    // Sub-folders are off; this tree has none anyway.
    EXPECT_TRUE(walk.RecurseFolder(t.root(), false, false));
    EXPECT_EQ(rec.Sorted(), Prefixed(t, c.expected)) << "filter " << c.filter;
  }
}

// RecurseFileNames takes a list of names separated by ';'. It reports the hidden .b.jpg and
// sub/d.JPG from the sub-folder, and it sends no filestart event.
TEST(FolderRecursion, FileNameWalkIncludesHiddenFilesAndMatchesBySubstring) {
  test::TempTree t({{"a.gif", "1"}, {".b.jpg", "2"}, {"c.txt", "3"}, {"sub/d.JPG", "4"}});
  FolderRecursion walk(RealFileSystem());
  Recorder rec;
  walk.SetListener(&rec);
  // Unlike RecurseFolder, which stays stopped (see StopFromListenerEndsBeforeNextFile), this walk
  // still reports files after a stop was requested beforehand.
  walk.StopSearching();  // cleared by the walk itself
  walk.RecurseFileNames(t.root(), "GIF;JPG", true);
  EXPECT_EQ(rec.Sorted(), Prefixed(t, {".b.jpg", "a.gif", "sub/d.JPG"}));
  EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "filestart"), 0);
}

// Spaces, shell and format characters, quotes, a pipe sign, non-ASCII text and two names that
// differ only in case must all come back byte for byte. Keeping both Case.txt and case.txt needs a
// case-sensitive file system.
TEST(FolderRecursion, HostileNamesAreReportedIntact) {
  const std::vector<std::string> names = {"with space.txt",   "a&b.txt",   "hash#.txt",
                                          "100%.txt",         "quote'\"s", "pipe|name",
                                          "Ünïcødé 日本.txt", "Case.txt",  "case.txt"};
  test::TempTree t;
  // Each file holds its own name as content.
  for (const auto& n : names) t.Write(n, n);
  FolderRecursion walk(RealFileSystem());
  Recorder rec;
  walk.SetListener(&rec);
  EXPECT_TRUE(walk.RecurseFolder(t.root(), false, true));
  EXPECT_EQ(rec.Sorted(), Prefixed(t, names));
}

}  // namespace
// The check's walk lists on several threads at once, yet reports what FolderRecursion reports, in
// its order (every level, sibling order, the top folder last), with its failures in its order,
// whatever the number of threads and whichever sub-folders fail.
TEST(ParallelFolderWalk, SameFilesOrderAndFailuresAsTheOneThreadWalk) {
  // The tree mixes nesting depth, a hidden file and a hidden folder, folders that some cases make
  // fail, a folder that one case excludes, and contents of different lengths, so a wrong size
  // shows up.
  test::TempTree t({{"top.txt", "t"},
                    {".hidden", "h"},
                    {"a/1", "1"},
                    {"a/2", "22"},
                    {"a/x/3", "333"},
                    {"a/x/y/4", "4444"},
                    {"a/z/5", "5"},
                    {"b/6", "6"},
                    {"b/bad/7", "7"},
                    {"b/bad/deeper/8", "8"},
                    {"c/.h/9", "9"},
                    {"c/bad2/10", "10"},
                    {"c/11", "11"},
                    {"skipped/12", "12"}});
  // An empty folder must give no files and no failure in either walk.
  t.MakeFolder("empty");
  struct Case {
    const char* name;
    std::vector<std::string> unlistable;  // below the root
    bool subfolders;
    bool sizes;
    // Patterns such as "skipped/" for a folder and "*.txt" for files.
    std::vector<std::string> exclude;
  } cases[] = {
      {"all listed", {}, true, false, {}},
      {"with sizes", {}, true, true, {}},
      {"two folders fail", {"b/bad", "c/bad2"}, true, true, {}},
      {"a deep one fails", {"a/x/y"}, true, false, {}},
      {"no sub-folders", {}, false, true, {}},
      {"excluded folder and file", {}, true, false, {"skipped/", "*.txt"}},
  };
  for (const Case& c : cases) {
    test::FaultyFileSystem fs;
    for (const auto& folder : c.unlistable) fs.unlistable_folders.insert(t.Path(folder));
    // Both walks use this one matcher, so any difference between them comes from the walk itself.
    const ExcludeMatcher exclude(c.exclude, PathKeyPolicy().rule());
    FsError error;
    // Both walks start from the same root opened through the faulty file system, so the injected
    // failures apply to both.
    auto root = fs.OpenFolderRoot(t.root(), &error);
    ASSERT_TRUE(root) << error.reason;

    FolderRecursion walk(fs);
    Recorder rec;
    walk.SetListener(&rec);
    walk.CollectSizes(c.sizes);
    if (!exclude.empty()) walk.Exclude(&exclude);
    // The one-thread walk is the reference; it has to succeed because only sub-folders fail.
    ASSERT_TRUE(walk.RecurseFolder(*root, false, c.subfolders)) << c.name;

    for (unsigned threads : {1u, 2u, 5u}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
      ParallelFolderWalk parallel(*root, c.subfolders, c.sizes,
                                  exclude.empty() ? nullptr : &exclude);
      StopToken stop;
      // Progress reports are ignored here.
      ASSERT_TRUE(parallel.Run(threads, stop, [](int64_t, const std::string&) {}));
      std::vector<std::string> files;
      std::vector<int64_t> sizes;
      // The files are compared in the order ForEachFile yields them, so the parallel walk must
      // reproduce the reference order, not just the same set of files.
      parallel.ForEachFile([&](std::string_view path, const ListedFile& listed) {
        files.emplace_back(path);
        sizes.push_back(listed.size);
      });
      EXPECT_EQ(files, rec.files);
      EXPECT_EQ(parallel.FilesFound(), static_cast<int64_t>(rec.files.size()));
      for (size_t i = 0; i < files.size() && i < sizes.size(); ++i) {
        // Size expected when sizes are collected, otherwise -1; for example a/x/y/4 holds "4444",
        // so 4. The substr removes the root and one separator to get the relative name.
        const int64_t expected =
            c.sizes ? static_cast<int64_t>(t.Read(files[i].substr(t.root().size() + 1)).size())
                    : -1;
        EXPECT_EQ(sizes[i], expected) << files[i];
      }
      // Failures must match in number, and then entry by entry in folder and reason.
      ASSERT_EQ(parallel.Failures().size(), walk.Failures().size());
      for (size_t i = 0; i < walk.Failures().size(); ++i) {
        EXPECT_EQ(parallel.Failures()[i].folder, walk.Failures()[i].folder);
        EXPECT_EQ(parallel.Failures()[i].reason, walk.Failures()[i].reason);
      }
    }
  }
}

// The top folder unreadable ends the walk with it as the one failure; a stop ends it too.
TEST(ParallelFolderWalk, TheTopFolderUnreadableOrAStopEndsTheWalk) {
  test::TempTree t({{"a/1", "1"}, {"2", "2"}});
  test::FaultyFileSystem fs;
  // The root is opened before the fault is added, so opening works and only listing the root fails
  // later.
  auto root = fs.OpenFolderRoot(t.root());
  ASSERT_TRUE(root);
  {
    StopToken stop;
    // The stop is requested before Run starts, and Run returns false.
    stop.Request();
    ParallelFolderWalk walk(*root, true, false, nullptr);
    EXPECT_FALSE(walk.Run(2, stop, [](int64_t, const std::string&) {}));
  }
  fs.unlistable_folders.insert(t.root());
  StopToken stop;
  ParallelFolderWalk walk(*root, true, false, nullptr);
  EXPECT_FALSE(walk.Run(2, stop, [](int64_t, const std::string&) {}));
  ASSERT_EQ(walk.Failures().size(), 1u);
  EXPECT_EQ(walk.Failures()[0].folder, t.root());
  // The unlistable root becomes the only failure, carrying the same reason that sub-folder
  // failures get.
  EXPECT_EQ(walk.Failures()[0].reason, "Permission denied");
}

// The exclude patterns look at every entry of a folder; a stop that comes while a large folder is
// listed ends that look within a few hundred entries rather than after all of them.
TEST(ParallelFolderWalk, AStopEndsTheExcludeLookWithinALargeFolder) {
  // A single folder of 2000 files, so looking at every entry would mean 2000 comparisons.
  constexpr int kFiles = 2000;
  std::map<std::string, std::string> files;
  for (int i = 0; i < kFiles; ++i) files["f" + std::to_string(i) + ".txt"] = "";
  test::TempTree t(files);
  test::FaultyFileSystem fs;
  StopToken stop;
  // The hook requests a stop when any folder is about to be listed, so the stop is already set
  // while the exclude patterns are checked against that folder's entries.
  fs.before_operation = [&stop](std::string_view operation, const std::string&) {
    if (operation == "list") stop.Request();
  };
  auto root = fs.OpenFolderRoot(t.root());
  ASSERT_TRUE(root);
  std::atomic<uint64_t> comparisons{0};
  // No file ends in .tmp, so without a stop every one of the 2000 entries would be compared.
  ExcludeMatcher exclude({"*.tmp"}, CaseRule::Sensitive);
  exclude.CountComparisons(&comparisons);
  ParallelFolderWalk walk(*root, true, false, &exclude);
  // One thread, and Run reports that the walk did not complete.
  EXPECT_FALSE(walk.Run(1, stop, [](int64_t, const std::string&) {}));
  EXPECT_LT(comparisons.load(), 300u);  // one name comparison per entry looked at
}

}  // namespace bw
