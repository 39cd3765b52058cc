#include "project/folder_recursion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

  void FileFound(const std::string& path, const std::string& folder) override {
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

TEST(FolderRecursion, UnlistableFolderFailsTheWalkAndSaysWhich) {
  test::TempTree t({{"a", "1"}, {"locked/b", "2"}});
  test::FaultyFileSystem fs;
  fs.unlistable_folders.insert(t.Path("locked"));
  FolderRecursion walk(fs);
  Recorder rec;
  walk.SetListener(&rec);
  EXPECT_FALSE(walk.RecurseFolder(t.root(), false, true));
  EXPECT_EQ(walk.FailedFolder(), t.Path("locked"));
  EXPECT_FALSE(walk.FailureReason().empty());

  FolderRecursion missing(RealFileSystem());
  EXPECT_FALSE(missing.RecurseFolder(t.Path("no-such-folder"), false, true));
  EXPECT_EQ(missing.FailedFolder(), t.Path("no-such-folder"));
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
