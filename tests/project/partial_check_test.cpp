/*
 * Tests CheckPaths, which re-checks only the named paths of a project, by comparing its result
 * with CheckSync, a full check, run on a copy of the same state. Each test builds a real tree,
 * takes a baseline, changes the disk, then compares records, status counts and the changes
 * CheckPaths reports. Helpers turn records into maps of text keyed by the path relative to the
 * root, so two states compare with a single equality. FaultyFileSystem lets tests record which
 * files are opened or make some files unreadable.
 */
#include "project/partial_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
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

// Turns off report logging.
CheckSettings Quiet() {
  CheckSettings settings;
  settings.report.logging = false;
  return settings;
}

// Each record becomes status code, size and CRC joined by '/', keyed by its relative path; the
// substr removes the root and one separator.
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
  // The first full check fills WorkingFiles; that list is copied in as the baseline, and the
  // second check then classifies the tree against it, so every record starts out unchanged.
  ProjectState s{PathKeyPolicy(CaseRule::Sensitive)};
  s.record.Path = t.root();
  s.record.IncludeSubfolders = subfolders;
  s.record.FileTypes = types;
  StopToken stop;
  CheckEnvironment env(RealFileSystem(), stop);
  EXPECT_TRUE(CheckSync(s, Quiet(), env).completed);
  // Copy gives the baseline a list of its own instead of sharing the working one.
  s.SetBaseline(s.WorkingFiles.Copy());
  EXPECT_TRUE(CheckSync(s, Quiet(), env).completed);
  return s;
}

// In the cases below, 1 marks a changed file, 2 a new one and 0 a deleted one.
std::map<std::string, std::string> ChangesOf(const PartialCheckResult& r, const test::TempTree& t) {
  std::map<std::string, std::string> out;
  for (const PathChange& c : r.changes) {
    out[c.path.substr(t.root().size() + 1)] = std::string(StatusCode(c.status));
  }
  return out;
}

struct PartialCase {
  const char* name;
  // Changes the tree on disk after the baseline was taken.
  std::function<void(const test::TempTree&)> change;
  // Paths handed to CheckPaths, relative to the root, while records hold full paths.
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
    // The state is checked before the change; the copy for the full check is taken after the
    // change but before CheckPaths, so both checks start from the same records.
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
    // Each reported row is a record with one of the four counted statuses; the fifth field of the
    // count string is not in this sum.
    EXPECT_EQ(r.rows.size(),
              full.counts.Unchanged + full.counts.Changed + full.counts.New + full.counts.Deleted);
  }
}

// Each record whole: status, fingerprint, time and quick re-check data.
std::map<std::string, std::string> Records(const ProjectState& s, const test::TempTree& t) {
  std::map<std::string, std::string> out;
  for (const FileClass& f : s.WorkingFiles) {
    // Adds the modified text, and the quick data (mtime in nanoseconds and inode) when a record
    // has it.
    std::string text = std::string(StatusCode(f.Tag)) + "/" + std::to_string(f.FileSize) + "/" +
                       f.CRC + "/" + f.FileModified.str();
    if (f.HasQuick) {
      text +=
          "/quick " + std::to_string(f.Quick().mtime_ns) + " " + std::to_string(f.Quick().inode);
    }
    out[f.FileName.substr(t.root().size() + 1)] = text;
  }
  return out;
}

// Gives `relative` a last-write time long past, so a quick check may trust what it reads.
void MakeOld(const test::TempTree& t, const std::string& relative, int seconds) {
  // Sets both access and modification times to 1,600,000,000 seconds plus the given offset; the
  // offsets differ between calls, so each edit gets its own old time.
  const timespec times[2] = {{1'600'000'000 + seconds, 0}, {1'600'000'000 + seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, t.Path(relative).c_str(), times, 0), 0);
}

struct VariantCase {
  const char* name;
  std::function<void(ProjectDefinition&, CheckSettings&, test::FaultyFileSystem&,
                     const test::TempTree&)>
      variant;
  std::function<void(const test::TempTree&)> change;
  std::vector<std::string> paths;
};

// However the project is set up (quick re-checks, empty files left out, exclude patterns, a file
// that cannot be read), checking the changed paths leaves every record, its time and quick data
// included, as a full check would.
TEST(PartialCheckTest, ProjectVariantsEndAsAFullCheckWould) {
  namespace fs = std::filesystem;
  // Each variant changes one thing: quick re-checks on, empty files left out, two exclude
  // patterns, or b.txt made unreadable.
  const auto quick = [](ProjectDefinition& r, CheckSettings&, test::FaultyFileSystem&,
                        const test::TempTree&) { r.QuickCheck = true; };
  const auto no_empty = [](ProjectDefinition&, CheckSettings& c, test::FaultyFileSystem&,
                           const test::TempTree&) { c.include_null = false; };
  const auto exclude = [](ProjectDefinition& r, CheckSettings&, test::FaultyFileSystem&,
                          const test::TempTree&) {
    r.Exclude = {"skip/", "*.tmp.txt"};
  };
  const auto unreadable = [](ProjectDefinition&, CheckSettings&, test::FaultyFileSystem& f,
                             const test::TempTree& t) { f.unreadable.insert(t.Path("b.txt")); };
  // The new content is 4 bytes instead of 3, and the time moves from offset 10 to 50, so a quick
  // check sees a different stamp.
  const auto edit_a = [](const test::TempTree& t) {
    t.Write("a.txt", "AAAA");
    MakeOld(t, "a.txt", 50);
  };
  const std::vector<VariantCase> cases = {
      {"quick: changed file", quick, edit_a, {"a.txt"}},
      {"quick: touched but equal", quick, [](auto& t) { MakeOld(t, "a.txt", 60); }, {"a.txt"}},
      {"quick: new file",
       quick,
       [](auto& t) {
         t.Write("n.txt", "n");
         MakeOld(t, "n.txt", 70);
       },
       {"n.txt"}},
      {"quick: new file just written", quick, [](auto& t) { t.Write("n.txt", "n"); }, {"n.txt"}},
      {"quick: deleted file", quick, [](auto& t) { fs::remove(t.Path("a.txt")); }, {"a.txt"}},
      {"no empty files: file emptied", no_empty, [](auto& t) { t.Write("a.txt", ""); }, {"a.txt"}},
      {"no empty files: empty file added",
       no_empty,
       [](auto& t) { t.Write("z.txt", ""); },
       {"z.txt"}},
      {"excludes: excluded file and folder",
       exclude,
       [](auto& t) {
         t.Write("skip/s.txt", "s");
         t.Write("x.tmp.txt", "x");
         t.Write("a.txt", "changed");
       },
       {"skip/s.txt", "skip", "x.tmp.txt", "a.txt"}},
      {"unreadable: keeps its state",
       unreadable,
       [](auto& t) {
         t.Write("b.txt", "BBBBB");
         t.Write("a.txt", "changed");
       },
       {"b.txt", "a.txt"}},
  };
  for (const VariantCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempTree t({{"a.txt", "aaa"}, {"b.txt", "bbb"}, {"sub/c.txt", "ccc"}, {"e.txt", ""}});
    // Every file starts with an old time, so quick data taken by the first checks can be trusted.
    for (const char* name : {"a.txt", "b.txt", "sub/c.txt", "e.txt"}) MakeOld(t, name, 10);
    ProjectState s{PathKeyPolicy(CaseRule::Sensitive)};
    s.record.Path = t.root();
    s.record.IncludeSubfolders = true;
    s.record.FileTypes = "TXT";
    CheckSettings settings = Quiet();
    test::FaultyFileSystem faulty;
    StopToken stop;
    CheckEnvironment env(faulty, stop);
    // The baseline as a first check of the plain tree found it, then a check over it.
    ASSERT_TRUE(CheckSync(s, settings, env).completed);
    s.SetBaseline(s.WorkingFiles.Copy());
    // The variant is applied after the baseline is taken, so the check that follows sets up the
    // starting state under the variant's settings.
    c.variant(s.record, settings, faulty, t);
    ASSERT_TRUE(CheckSync(s, settings, env).completed);

    c.change(t);
    ProjectState full = s.CopyForTask(true);
    const PartialCheckResult r = CheckPaths(s, c.paths, settings, env);
    ASSERT_TRUE(r.completed);
    // The full check runs on the copy with the same settings and the same faulty file system.
    const CheckResult whole = CheckSync(full, settings, env);
    ASSERT_TRUE(whole.completed);
    EXPECT_EQ(Records(s, t), Records(full, t));
    EXPECT_EQ(Counts(s), Counts(full));
    // In the unreadable case both checks must mark errors the same way.
    EXPECT_EQ(s.CheckHadErrors, full.CheckHadErrors);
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
  // a.txt is changed and n.txt new, giving the counts 0|1|1|0|0.
  CheckPaths(s, {"a.txt", "n.txt"}, Quiet(), env);
  EXPECT_EQ(Counts(s), "0|1|1|0|0");
  t.Write("a.txt", "aaa");
  std::filesystem::remove(t.Path("n.txt"));
  const PartialCheckResult r = CheckPaths(s, {"a.txt", "n.txt"}, Quiet(), env);
  // Undoing the edit reports a.txt as 99, back to unchanged, and n.txt as 0; n.txt is dropped from
  // the list and a.txt keeps no old record.
  EXPECT_EQ(ChangesOf(r, t), (std::map<std::string, std::string>{{"a.txt", "99"}, {"n.txt", "0"}}));
  EXPECT_EQ(Counts(s), "1|0|0|0|0");
  EXPECT_EQ(s.WorkingFiles.Item(t.Path("n.txt")), nullptr);
  EXPECT_EQ(s.WorkingFiles.Item(t.Path("a.txt"))->OldFileIfAny(), nullptr);
}

// Without sub-folders, a file below one is none of the project's business.
TEST(PartialCheckTest, SubFoldersLeftOutStayLeftOut) {
  test::TempTree t({{"a.txt", "aaa"}, {"sub/c.txt", "ccc"}});
  // Checked without sub-folders, so only a.txt is in the project.
  ProjectState s = Checked(t, false);
  t.Write("sub/c.txt", "CCCC");
  t.Write("sub/n.txt", "n");
  StopToken stop;
  CheckEnvironment env(RealFileSystem(), stop);
  // Files and the folder below sub give no change, and the counts stay 1|0|0|0|0.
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
  // The baseline is taken with the real file system; only CheckPaths goes through the faulty one
  // that records each open.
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
  // f0 to f199 without f17 is 199 files, plus sub/g.txt makes 200 unchanged, and f17 is the 1
  // changed.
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
  // Both files changed on disk, but a.txt cannot be read.
  PartialCheckResult r = CheckPaths(s, {"a.txt", "b.txt"}, Quiet(), env);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].path, t.Path("a.txt"));
  EXPECT_TRUE(s.CheckHadErrors);
  // a.txt keeps its earlier unchanged state and b.txt is changed, giving 1|1|0|0|0.
  EXPECT_EQ(Counts(s), "1|1|0|0|0");

  t.Write("a.txt", "aaa");
  // The stop is requested before the call, so even the restored a.txt must not change the counts.
  stop.Request();
  const std::string before = Counts(s);
  r = CheckPaths(s, {"a.txt"}, Quiet(), env);
  EXPECT_TRUE(r.stopped);
  EXPECT_FALSE(r.completed);
  EXPECT_EQ(Counts(s), before);
}

}  // namespace
}  // namespace bw
