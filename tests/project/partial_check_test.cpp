#include "project/partial_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/faulty_file_system.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

CheckSettings Quiet() {
  CheckSettings settings;
  settings.report.logging = false;
  return settings;
}

std::map<std::string, std::string> Statuses(const ProjectState& s, const test::TempTree& t) {
  std::map<std::string, std::string> out;
  for (const FileClass& f : s.WorkingFiles) {
    out[f.FileName.substr(t.root().size() + 1)] =
        std::string(StatusCode(f.Tag)) + "/" + std::to_string(f.FileSize) + "/" + f.CRC;
  }
  return out;
}

std::string Counts(const ProjectState& s) {
  return s.getStatString();
}

// A project on `t` whose baseline is what is on disk now, with a completed check over it.
ProjectState Checked(const test::TempTree& t, bool subfolders = true,
                     const std::string& types = "TXT") {
  ProjectState s{PathKeyPolicy(CaseRule::Sensitive)};
  s.record.Path = t.root();
  s.record.IncludeSubfolders = subfolders;
  s.record.FileTypes = types;
  StopToken stop;
  CheckEnvironment env(RealFileSystem(), stop);
  EXPECT_TRUE(CheckSync(s, Quiet(), env).completed);
  s.SetBaseline(s.WorkingFiles.Copy());
  EXPECT_TRUE(CheckSync(s, Quiet(), env).completed);
  return s;
}

std::map<std::string, std::string> ChangesOf(const PartialCheckResult& r, const test::TempTree& t) {
  std::map<std::string, std::string> out;
  for (const PathChange& c : r.changes) {
    out[c.path.substr(t.root().size() + 1)] = std::string(StatusCode(c.status));
  }
  return out;
}

struct PartialCase {
  const char* name;
  std::function<void(const test::TempTree&)> change;
  std::vector<std::string> paths;
  std::map<std::string, std::string> changes;  // relative path -> status code
};

// Whatever changed, checking just the changed paths leaves the list, the statuses and the counts
// exactly as a full check would, and reports just the records it changed.
TEST(PartialCheckTest, ChangedPathsEndAsAFullCheckWould) {
  namespace fs = std::filesystem;
  const std::vector<PartialCase> cases = {
      {"changed file", [](auto& t) { t.Write("a.txt", "AAAA"); }, {"a.txt"}, {{"a.txt", "1"}}},
      {"new file", [](auto& t) { t.Write("n.txt", "n"); }, {"n.txt"}, {{"n.txt", "2"}}},
      {"deleted file", [](auto& t) { fs::remove(t.Path("b.txt")); }, {"b.txt"}, {{"b.txt", "0"}}},
      {"deleted folder",
       [](auto& t) { fs::remove_all(t.Path("gone")); },
       {"gone"},
       {{"gone/x.txt", "0"}, {"gone/y.txt", "0"}}},
      {"folder moved in",
       [](auto& t) {
         t.Write("in/p.txt", "p");
         t.Write("in/q/r.txt", "r");
       },
       {"in"},
       {{"in/p.txt", "2"}, {"in/q/r.txt", "2"}}},
      {"folder renamed",
       [](auto& t) { fs::rename(t.Path("gone"), t.Path("kept")); },
       {"gone", "kept"},
       {{"gone/x.txt", "0"}, {"gone/y.txt", "0"}, {"kept/x.txt", "2"}, {"kept/y.txt", "2"}}},
      {"file deep below",
       [](auto& t) { t.Write("sub/deep/d.txt", "D"); },
       {"sub/deep/d.txt"},
       {{"sub/deep/d.txt", "1"}}},
      {"other types are not looked at",
       [](auto& t) {
         t.Write("e.jpg", "EEEE");
         t.Write("f.jpg", "f");
       },
       {"e.jpg", "f.jpg"},
       {}},
      {"hidden names are not looked at",
       [](auto& t) {
         t.Write(".h.txt", "h");
         t.Write(".hid/i.txt", "i");
       },
       {".h.txt", ".hid"},
       {}},
      {"a link is no file",
       [](auto& t) { ASSERT_EQ(symlink(t.Path("a.txt").c_str(), t.Path("l.txt").c_str()), 0); },
       {"l.txt"},
       {}},
      {"a file replaced by a link is gone",
       [](auto& t) {
         fs::remove(t.Path("b.txt"));
         ASSERT_EQ(symlink(t.Path("a.txt").c_str(), t.Path("b.txt").c_str()), 0);
       },
       {"b.txt"},
       {{"b.txt", "0"}}},
      {"one file named many times",
       [](auto& t) { t.Write("a.txt", "A"); },
       {"a.txt", "a.txt", "a.txt"},
       {{"a.txt", "1"}}},
      {"touched but equal", [](auto& t) { t.Write("a.txt", "aaa"); }, {"a.txt"}, {}},
  };
  for (const PartialCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempTree t({{"a.txt", "aaa"},
                      {"b.txt", "bbb"},
                      {"e.jpg", "eee"},
                      {"sub/c.txt", "ccc"},
                      {"sub/deep/d.txt", "ddd"},
                      {"gone/x.txt", "x"},
                      {"gone/y.txt", "y"}});
    ProjectState s = Checked(t);
    c.change(t);
    ProjectState full = s.CopyForTask(true);
    StopToken stop;
    CheckEnvironment env(RealFileSystem(), stop);
    const PartialCheckResult r = CheckPaths(s, c.paths, Quiet(), env);
    ASSERT_TRUE(r.completed);
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(ChangesOf(r, t), c.changes);
    ASSERT_TRUE(CheckSync(full, Quiet(), env).completed);
    EXPECT_EQ(Statuses(s, t), Statuses(full, t));
    EXPECT_EQ(Counts(s), Counts(full));
    EXPECT_EQ(r.rows.size(),
              full.counts.Unchanged + full.counts.Changed + full.counts.New + full.counts.Deleted);
  }
}

// A file changed and changed back is unchanged again; a new file deleted again leaves the list.
TEST(PartialCheckTest, ChangesUndoneLeaveNoTrace) {
  test::TempTree t({{"a.txt", "aaa"}});
  ProjectState s = Checked(t);
  StopToken stop;
  CheckEnvironment env(RealFileSystem(), stop);
  t.Write("a.txt", "A");
  t.Write("n.txt", "n");
  CheckPaths(s, {"a.txt", "n.txt"}, Quiet(), env);
  EXPECT_EQ(Counts(s), "0|1|1|0|0");
  t.Write("a.txt", "aaa");
  std::filesystem::remove(t.Path("n.txt"));
  const PartialCheckResult r = CheckPaths(s, {"a.txt", "n.txt"}, Quiet(), env);
  EXPECT_EQ(ChangesOf(r, t), (std::map<std::string, std::string>{{"a.txt", "99"}, {"n.txt", "0"}}));
  EXPECT_EQ(Counts(s), "1|0|0|0|0");
  EXPECT_EQ(s.WorkingFiles.Item(t.Path("n.txt")), nullptr);
  EXPECT_EQ(s.WorkingFiles.Item(t.Path("a.txt"))->OldFileIfAny(), nullptr);
}

// Without sub-folders, a file below one is none of the project's business.
TEST(PartialCheckTest, SubFoldersLeftOutStayLeftOut) {
  test::TempTree t({{"a.txt", "aaa"}, {"sub/c.txt", "ccc"}});
  ProjectState s = Checked(t, false);
  t.Write("sub/c.txt", "CCCC");
  t.Write("sub/n.txt", "n");
  StopToken stop;
  CheckEnvironment env(RealFileSystem(), stop);
  const PartialCheckResult r = CheckPaths(s, {"sub/c.txt", "sub", "sub/n.txt"}, Quiet(), env);
  EXPECT_TRUE(r.changes.empty());
  EXPECT_EQ(Counts(s), "1|0|0|0|0");
}

// Among many files, only the one that changed is opened.
TEST(PartialCheckTest, ReadsOnlyTheNamedFiles) {
  std::map<std::string, std::string> files;
  for (int i = 0; i < 200; ++i) files["f" + std::to_string(i) + ".txt"] = std::to_string(i);
  files["sub/g.txt"] = "g";
  test::TempTree t(files);
  ProjectState s = Checked(t);
  t.Write("f17.txt", "seventeen");
  test::FaultyFileSystem faulty;
  std::vector<std::string> opened;
  faulty.on_open = [&](const std::string& path) { opened.push_back(path); };
  StopToken stop;
  CheckEnvironment env(faulty, stop);
  const PartialCheckResult r = CheckPaths(s, {"f17.txt"}, Quiet(), env);
  EXPECT_EQ(opened, std::vector<std::string>{t.Path("f17.txt")});
  EXPECT_EQ(r.files_read, 1);
  EXPECT_EQ(Counts(s), "200|1|0|0|0");
}

// What cannot be read keeps its state and marks the result incomplete; a stop changes nothing.
TEST(PartialCheckTest, UnreadableKeepsStateAndStopChangesNothing) {
  test::TempTree t({{"a.txt", "aaa"}, {"b.txt", "bbb"}});
  ProjectState s = Checked(t);
  t.Write("a.txt", "AAAA");
  t.Write("b.txt", "BBBB");
  test::FaultyFileSystem faulty;
  faulty.unreadable.insert(t.Path("a.txt"));
  StopToken stop;
  CheckEnvironment env(faulty, stop);
  PartialCheckResult r = CheckPaths(s, {"a.txt", "b.txt"}, Quiet(), env);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].path, t.Path("a.txt"));
  EXPECT_TRUE(s.CheckHadErrors);
  EXPECT_EQ(Counts(s), "1|1|0|0|0");

  t.Write("a.txt", "aaa");
  stop.Request();
  const std::string before = Counts(s);
  r = CheckPaths(s, {"a.txt"}, Quiet(), env);
  EXPECT_TRUE(r.stopped);
  EXPECT_FALSE(r.completed);
  EXPECT_EQ(Counts(s), before);
}

}  // namespace
}  // namespace bw
