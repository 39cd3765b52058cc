#include "project/folder_recursion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/faulty_file_system.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

// Records every event as a line, so tests can look at both content and order.
class Recorder : public FolderRecursionListener {
 public:
  std::vector<std::string> files;
  std::vector<std::string> events;
  FolderRecursion* stop_after_first = nullptr;

  void FileFound(const std::string& path, const std::string& folder, int64_t) override {
    files.push_back(path);
    events.push_back("file " + path + " in " + folder);
    if (stop_after_first) stop_after_first->StopSearching();
  }
  void PathFound(const std::string& folder) override { events.push_back("path " + folder); }
  void SearchPath(const std::string& folder) override { events.push_back("search " + folder); }
  void PathStart() override { events.push_back("pathstart"); }
  void FileStart() override { events.push_back("filestart"); }
  void FinishedSearching() override { events.push_back("finished"); }

  std::vector<std::string> Sorted() const {
    auto out = files;
    std::sort(out.begin(), out.end());
    return out;
  }
};

std::vector<std::string> Prefixed(const test::TempTree& t, std::vector<std::string> rel) {
  for (auto& r : rel) r = t.Path(r);
  std::sort(rel.begin(), rel.end());
  return rel;
}

TEST(FolderRecursion, ReportsVisibleRegularFilesOnly) {
  test::TempTree t({{"a.txt", "a"},
                    {".hidden", "h"},
                    {"sub/b.gif", "b"},
                    {".cache/inside.txt", "x"},
                    {"sub/deeper/c", "c"}});
  ASSERT_EQ(::symlink(t.Path("a.txt").c_str(), t.Path("link-to-a").c_str()), 0);
  ASSERT_EQ(::symlink(t.root().c_str(), t.Path("sub/loop").c_str()), 0);  // a link loop
  ASSERT_EQ(::mkfifo(t.Path("pipe").c_str(), 0600), 0);
  FolderRecursion walk(RealFileSystem());
  Recorder rec;
  walk.SetListener(&rec);
  EXPECT_TRUE(walk.RecurseFolder(t.root(), false, true));
  EXPECT_EQ(rec.Sorted(), Prefixed(t, {"a.txt", "sub/b.gif", "sub/deeper/c"}));
}

TEST(FolderRecursion, TrailingSeparatorWalksTheSameAndSubfoldersOffStaysOnTop) {
  test::TempTree t({{"a", "1"}, {"sub/b", "2"}});
  for (bool sub : {true, false}) {
    Recorder plain, trailing;
    FolderRecursion w1(RealFileSystem()), w2(RealFileSystem());
    w1.SetListener(&plain);
    w2.SetListener(&trailing);
    EXPECT_TRUE(w1.RecurseFolder(t.root(), false, sub));
    EXPECT_TRUE(w2.RecurseFolder(t.root() + "/", false, sub));
    EXPECT_EQ(plain.events, trailing.events);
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
  EXPECT_TRUE(walk.StartSearch(t.root(), true));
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
  EXPECT_EQ(rec.events, expected);
}

TEST(FolderRecursion, StopFromListenerEndsBeforeNextFile) {
  test::TempTree t({{"a", "1"}, {"b", "2"}, {"c", "3"}});
  FolderRecursion walk(RealFileSystem());
  Recorder rec;
  rec.stop_after_first = &walk;
  walk.SetListener(&rec);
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
  struct Case {
    const char* name;
    Arrange arrange;
    const char* reason;
  } cases[] = {
      {"not listable",
       [](const test::TempTree& t, test::FaultyFileSystem& fs) {
         fs.unlistable_folders.insert(t.Path("data/locked"));
       },
       "Permission denied"},
      {"not reachable",
       [](const test::TempTree& t, test::FaultyFileSystem& fs) {
         fs.unreachable.insert(t.Path("data/locked"));
       },
       "Permission denied"},
      // Swapped for a link to a folder outside between being found and being listed: the walk
      // must not go through the link.
      {"swapped for a link",
       [](const test::TempTree& t, test::FaultyFileSystem& fs) {
         fs.before_operation = [&t](std::string_view operation, const std::string& path) {
           if (operation != "list" || path != t.Path("data/locked")) return;
           ASSERT_EQ(::rename(path.c_str(), t.Path("moved").c_str()), 0);
           ASSERT_EQ(::symlink(t.Path("outside").c_str(), path.c_str()), 0);
         };
       },
       "a symbolic link is in the way, and links are never followed"},
  };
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
    EXPECT_TRUE(walk.RecurseFolder(t.Path("data"), true, true)) << c.name;
    EXPECT_EQ(rec.Sorted(), Prefixed(t, {"data/a", "data/open/d"})) << c.name;
    ASSERT_EQ(walk.Failures().size(), 1u) << c.name;
    EXPECT_EQ(walk.Failures()[0].folder, t.Path("data/locked")) << c.name;
    EXPECT_EQ(walk.Failures()[0].reason, c.reason) << c.name;
    // A folder that was never read is not reported as walked.
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "path " + t.Path("data/locked")), 0)
        << c.name;
  }
}

TEST(FolderRecursion, TheWalkedFolderItselfUnreadableFailsTheWalk) {
  test::TempTree t({{"data/a", "1"}});
  test::FaultyFileSystem fs;
  fs.unlistable_folders.insert(t.Path("data"));
  for (const std::string& folder : {t.Path("data"), t.Path("no-such-folder")}) {
    FolderRecursion walk(fs);
    Recorder rec;
    walk.SetListener(&rec);
    EXPECT_FALSE(walk.RecurseFolder(folder, false, true)) << folder;
    EXPECT_TRUE(rec.files.empty()) << folder;
    ASSERT_EQ(walk.Failures().size(), 1u) << folder;
    EXPECT_EQ(walk.Failures()[0].folder, folder);
    EXPECT_FALSE(walk.Failures()[0].reason.empty());
  }
}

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
    EXPECT_TRUE(walk.RecurseFolder(t.root(), false, false));
    EXPECT_EQ(rec.Sorted(), Prefixed(t, c.expected)) << "filter " << c.filter;
  }
}

TEST(FolderRecursion, FileNameWalkIncludesHiddenFilesAndMatchesBySubstring) {
  test::TempTree t({{"a.gif", "1"}, {".b.jpg", "2"}, {"c.txt", "3"}, {"sub/d.JPG", "4"}});
  FolderRecursion walk(RealFileSystem());
  Recorder rec;
  walk.SetListener(&rec);
  walk.StopSearching();  // cleared by the walk itself
  walk.RecurseFileNames(t.root(), "GIF;JPG", true);
  EXPECT_EQ(rec.Sorted(), Prefixed(t, {".b.jpg", "a.gif", "sub/d.JPG"}));
  EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "filestart"), 0);
}

TEST(FolderRecursion, HostileNamesAreReportedIntact) {
  const std::vector<std::string> names = {"with space.txt",   "a&b.txt",   "hash#.txt",
                                          "100%.txt",         "quote'\"s", "pipe|name",
                                          "Ünïcødé 日本.txt", "Case.txt",  "case.txt"};
  test::TempTree t;
  for (const auto& n : names) t.Write(n, n);
  FolderRecursion walk(RealFileSystem());
  Recorder rec;
  walk.SetListener(&rec);
  EXPECT_TRUE(walk.RecurseFolder(t.root(), false, true));
  EXPECT_EQ(rec.Sorted(), Prefixed(t, names));
}

}  // namespace
}  // namespace bw
