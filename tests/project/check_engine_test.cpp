#include "project/check_engine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/thread_priority.h"
#include "project/crc_kernels.h"
#include "project/project_file.h"
#include "support/faulty_file_system.h"
#include "support/file_permissions.h"
#include "support/project_steps.h"
#include "support/recording_prompter.h"
#include "support/temp_tree.h"
#include "sync/sync_plan.h"
#include "text/lang_text.h"

namespace bw {
namespace {

ProjectState NewProject(const test::TempTree& t, bool all_files = true, std::string types = "",
                        PathKeyPolicy policy = PathKeyPolicy(CaseRule::Sensitive)) {
  ProjectState s(policy);
  s.record.Path = t.root();
  s.record.IncludeSubfolders = true;
  s.record.AllFiles = all_files;
  s.record.FileTypes = std::move(types);
  return s;
}

// A check with a stop request nobody sets, on the given disk.
CheckResult Check(ProjectState& s, const CheckSettings& settings, FileSystem& fs = RealFileSystem(),
                  unsigned threads = 0) {
  StopToken stop;
  CheckEnvironment env(fs, stop);
  env.threads = threads;
  return CheckSync(s, settings, env);
}

CheckSettings Quiet() {
  CheckSettings settings;
  settings.report.logging = false;
  return settings;
}

// Path relative to the tree -> status code, for compact comparisons.
std::map<std::string, std::string> Statuses(const ProjectState& s, const test::TempTree& t) {
  std::map<std::string, std::string> out;
  for (const FileClass& f : s.WorkingFiles) {
    std::string rel = f.FileName.substr(t.root().size() + 1);
    out[rel] = std::string(StatusCode(f.Tag));
  }
  return out;
}

using test::AcceptAll;

TEST(CheckSync, FirstCheckFindsEveryFileNew) {
  test::TempTree t({{"a.txt", "aaa"}, {"sub/b.txt", "bb"}, {"sub/deep/c.bin", "c"}});
  ProjectState s = NewProject(t);
  CheckResult r = Check(s, Quiet());
  ASSERT_TRUE(r.completed);
  EXPECT_EQ(Statuses(s, t), (std::map<std::string, std::string>{
                                {"a.txt", "2"}, {"sub/b.txt", "2"}, {"sub/deep/c.bin", "2"}}));
  EXPECT_EQ(s.getStatString(), "0|0|3|0|0");
  EXPECT_TRUE(s.record.Checked);
  EXPECT_TRUE(s.record.Modified);
  EXPECT_FALSE(s.record.LastRefresh.empty());
  const FileClass* a = s.WorkingFiles.Item(t.Path("a.txt"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->CRC, "F007732D");
  EXPECT_EQ(a->FileSize, 3);
  EXPECT_TRUE(a->IsDirty && a->IsNew && a->DoExist);
}

TEST(CheckSync, SecondCheckClassifiesChanges) {
  test::TempTree t({{"same.txt", "same"},
                    {"edit-same-size.txt", "1234"},
                    {"grow.txt", "x"},
                    {"touch.txt", "touch"},
                    {"gone.txt", "bye"}});
  ProjectState s = NewProject(t);
  ASSERT_TRUE(Check(s, Quiet()).completed);
  AcceptAll(s);
  t.Write("edit-same-size.txt", "4321");
  t.Write("grow.txt", "xx");
  t.Write("touch.txt", "touch");  // new time, same bytes
  ::unlink(t.Path("gone.txt").c_str());
  t.Write("fresh.txt", "new");
  CheckSettings settings = Quiet();
  settings.report.logging = true;
  settings.report.log_path = t.Path("reports/");
  CheckResult r = Check(s, settings);
  ASSERT_TRUE(r.completed);
  EXPECT_EQ(Statuses(s, t), (std::map<std::string, std::string>{{"same.txt", "99"},
                                                                {"edit-same-size.txt", "1"},
                                                                {"grow.txt", "1"},
                                                                {"touch.txt", "99"},
                                                                {"gone.txt", "0"},
                                                                {"fresh.txt", "2"}}));
  EXPECT_EQ(s.getStatString(), "2|2|1|1|0");
  EXPECT_EQ(r.log.Count(), 4u);
  ASSERT_FALSE(r.report_path.empty());
  EXPECT_EQ(access(r.report_path.c_str(), R_OK), 0);
  const FileClass* grown = s.WorkingFiles.Item(t.Path("grow.txt"));
  EXPECT_EQ(grown->OldFileIfAny()->FileSize, 1);
  EXPECT_EQ(grown->FileSize, 2);
}

// A run that may take the baseline's records instead of copying them ends with the same result,
// field for field, and leaves behind exactly the records the selection does not examine.
TEST(CheckSync, ReleasingTheBaselineGivesTheSameResult) {
  test::TempTree t({{"same.txt", "same"},
                    {"edit.txt", "1234"},
                    {"gone.txt", "bye"},
                    {"dup1.txt", "twin"},
                    {"dup2.txt", "twin"},
                    {"skip.bin", "other type"}});
  ProjectState s = NewProject(t, false, "txt");
  ASSERT_TRUE(Check(s, Quiet()).completed);
  AcceptAll(s);
  s.BaselineFiles.Edit().Add(t.Path("skip.bin"), 10, "ABC", "2026-01-01 00:00:00", false);
  s.BaselineFiles.Edit().Add("/elsewhere/far.txt", 3, "12", "2026-01-01 00:00:00", false);
  t.Write("edit.txt", "4321");
  ::unlink(t.Path("gone.txt").c_str());
  t.Write("fresh.txt", "new");
  for (const bool quick : {false, true}) {
    const auto run = [&](bool release, ProjectState& state) {
      StopToken stop;
      CheckEnvironment env(RealFileSystem(), stop);
      env.release_baseline = release;
      CheckSettings settings = Quiet();
      settings.quick = quick;
      EXPECT_TRUE(CheckSync(state, settings, env).completed);
      std::string text;
      for (const FileClass& f : state.WorkingFiles) {
        const FileClass* old = f.OldFileIfAny();
        text += f.FileName + " " + f.CRC + " " + std::to_string(f.FileSize) + " " +
                f.FileModified.str() + " " + std::string(StatusCode(f.Tag)) + " " +
                std::to_string(f.IsDirty) + std::to_string(f.IsNew) + std::to_string(f.DoExist) +
                std::to_string(f.HasQuick) + " " + std::to_string(f.Quick().inode) + " " +
                (old ? old->CRC + "/" + std::to_string(old->FileSize) : std::string("-")) + "\n";
      }
      for (const auto& g : state.DuplicateGroups) text += "group " + g->Key + " " + g->FileName;
      return text + state.getStatString();
    };
    ProjectState copied = s.CopyForTask(false);
    ProjectState released = s.CopyForTask(false);
    EXPECT_EQ(run(true, released), run(false, copied)) << quick;
    std::vector<std::string> left;
    for (const FileClass& b : released.BaselineFiles) left.push_back(b.FileName);
    EXPECT_EQ(left, std::vector<std::string>{t.Path("skip.bin")}) << quick;
    EXPECT_EQ(copied.BaselineFiles.Count(), s.BaselineFiles.Count());
  }
}

TEST(CheckSync, EmptyFolderMakesEveryBaselineFileDeleted) {
  test::TempTree t({{"a", "1"}, {"b", "2"}});
  ProjectState s = NewProject(t);
  ASSERT_TRUE(Check(s, Quiet()).completed);
  AcceptAll(s);
  ::unlink(t.Path("a").c_str());
  ::unlink(t.Path("b").c_str());
  ASSERT_TRUE(Check(s, Quiet()).completed);
  EXPECT_EQ(s.getStatString(), "0|0|0|2|0");
  // A deleted file shows its last size as the old one.
  const FileClass* a = s.WorkingFiles.Item(t.Path("a"));
  EXPECT_EQ(a->FileSize, 0);
  EXPECT_EQ(a->OldFileIfAny()->FileSize, 1);
}

TEST(CheckSync, ZeroByteFilesFollowIncludeNull) {
  test::TempTree t({{"empty", ""}, {"full", "x"}});
  for (bool include : {true, false}) {
    ProjectState s = NewProject(t);
    CheckSettings settings = Quiet();
    settings.include_null = include;
    ASSERT_TRUE(Check(s, settings).completed);
    const FileClass* e = s.WorkingFiles.Item(t.Path("empty"));
    if (include) {
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->CRC, "0");
    } else {
      EXPECT_EQ(e, nullptr);
    }
  }
}

TEST(CheckSync, FileTypesMatchUpperCasedExtensionsExactly) {
  test::TempTree t(
      {{"a.GIF", "1"}, {"b.jpg", "2"}, {"c.png", "3"}, {"README", "4"}, {"d.gif", "5"}});
  struct Case {
    const char* types;
    bool all;
    std::vector<std::string> expected;
  } cases[] = {
      {"gif;JPG", false, {"a.GIF", "b.jpg", "d.gif"}},
      {"*.gif", false, {}},
      {".gif", false, {}},
      {"README", false, {"README"}},
      {"gif; jpg", false, {"a.GIF", "d.gif"}},  // entries are not trimmed
      {"", true, {"README", "a.GIF", "b.jpg", "c.png", "d.gif"}},
  };
  for (const auto& c : cases) {
    ProjectState s = NewProject(t, c.all, c.types);
    ASSERT_TRUE(Check(s, Quiet()).completed);
    std::vector<std::string> got;
    for (const auto& [rel, status] : Statuses(s, t)) got.push_back(rel);
    EXPECT_EQ(got, c.expected) << c.types;
  }
}

// Records what a check tells about the work of its stages.
class TotalsRecorder : public ProgressSink {
 public:
  std::vector<std::pair<int64_t, int64_t>> totals;  // files, bytes
  int64_t files_done = -1;
  int64_t bytes_done = -1;
  std::vector<int64_t> bytes_seen;  // every bytes-done report, in order
  void SetTotals(int64_t files, int64_t bytes) override { totals.emplace_back(files, bytes); }
  void SetDone(int64_t files, int64_t bytes) override {
    files_done = files;
    bytes_done = bytes;
    bytes_seen.push_back(bytes);
  }
};

// The totals come from the walk's listing, before any file is read: only the files of the
// project's types, in every sub-folder, hidden ones left out; the last report reaches them.
TEST(CheckSync, ReportsTheFilesAndBytesItWillReadThenWhatItRead) {
  test::TempTree t({{"a.txt", "aaaa"},
                    {"sub/b.txt", std::string(70000, 'b')},
                    {"sub/deep/c.bin", "ccccccc"},
                    {"empty.txt", ""},
                    {".hidden.txt", "hhhhhhhhh"}});
  struct Case {
    bool all_files;
    const char* types;
    bool include_null;
    int64_t files;
    int64_t bytes;
    int64_t bytes_read;  // an empty file is counted but never read
  } cases[] = {
      {true, "", false, 4, 4 + 70000 + 7, 4 + 70000 + 7},
      {false, "txt", false, 3, 4 + 70000, 4 + 70000},
      {false, "bin", true, 1, 7, 7},
      {false, "doc", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.types) + (c.all_files ? " all" : ""));
    ProjectState s = NewProject(t, c.all_files, c.types);
    CheckSettings settings = Quiet();
    settings.include_null = c.include_null;
    TotalsRecorder progress;
    StopToken stop;
    CheckEnvironment env(RealFileSystem(), stop);
    env.progress = &progress;
    env.threads = 2;
    ASSERT_TRUE(CheckSync(s, settings, env).completed);
    ASSERT_EQ(progress.totals.size(), 1u);
    EXPECT_EQ(progress.totals[0], std::make_pair(c.files, c.bytes));
    EXPECT_EQ(progress.files_done, c.files);
    EXPECT_EQ(progress.bytes_done, c.bytes_read);
    EXPECT_TRUE(std::is_sorted(progress.bytes_seen.begin(), progress.bytes_seen.end()));
  }
}

// A listing through the fault-injecting decorator keeps its sizes: the totals do not depend on
// which file system the check was handed.
TEST(CheckSync, TotalsThroughADecoratedFileSystem) {
  test::TempTree t({{"a", "12345"}, {"sub/b", "123"}});
  ProjectState s = NewProject(t);
  test::FaultyFileSystem faulty(RealFileSystem());
  TotalsRecorder progress;
  StopToken stop;
  CheckEnvironment env(faulty, stop);
  env.progress = &progress;
  ASSERT_TRUE(CheckSync(s, Quiet(), env).completed);
  ASSERT_EQ(progress.totals.size(), 1u);
  EXPECT_EQ(progress.totals[0], std::make_pair(int64_t{2}, int64_t{8}));
}

// A re-check takes its byte total from the baseline instead of looking at every file's length
// during the walk: a file the baseline does not hold yet counts what the listing could not tell.
TEST(CheckSync, ARecheckTakesItsByteTotalFromTheBaseline) {
  test::TempTree t({{"a", "12345"}, {"sub/b", "123"}});
  ProjectState s = NewProject(t);
  StopToken stop;
  CheckEnvironment env(RealFileSystem(), stop);
  ASSERT_TRUE(CheckSync(s, Quiet(), env).completed);
  AcceptAll(s);
  t.Write("new", "1234567");
  TotalsRecorder progress;
  env.progress = &progress;
  ASSERT_TRUE(CheckSync(s, Quiet(), env).completed);
  ASSERT_EQ(progress.totals.size(), 1u);
  EXPECT_EQ(progress.totals[0], std::make_pair(int64_t{3}, int64_t{8}));
  EXPECT_EQ(progress.bytes_done, 15);
}

// A progress sink that asks for a stop as soon as the given task starts.
class StopAtTask : public ProgressSink {
 public:
  StopAtTask(std::string task, StopToken& stop) : task_(std::move(task)), stop_(stop) {}
  void AddTask(const std::string& text) override {
    if (text == task_) stop_.Request();
  }

 private:
  std::string task_;
  StopToken& stop_;
};

// A stop at any stage, down to the byte comparison of two large equal files, leaves the project,
// the report folder and the stop request itself exactly as they were.
TEST(CheckSync, StopAtEveryStageLeavesTheProjectAsItWas) {
  const std::string big(3 << 18, 'x');  // three comparison blocks
  test::TempTree t({{"a", "1"}, {"b", "2"}, {"big1", big}, {"big2", big}});
  ProjectState s = NewProject(t);
  ASSERT_TRUE(Check(s, Quiet()).completed);
  AcceptAll(s);
  t.Write("c", "3");
  const std::string before = s.getStatString();
  const std::string refresh = s.record.LastRefresh;
  s.record.Modified = false;
  struct Case {
    const char* stage;
    std::string task;    // stop when this task starts
    bool at_comparison;  // stop when a file is opened the second time (the byte comparison)
  } cases[] = {
      {"walk", "TXT_FILE_SEARCHING", false},
      {"fingerprinting", "TXT_FILE_PROSESSING", false},
      {"duplicate grouping", "TXT_DUPLICATED_FILES2", false},
      {"byte comparison", "", true},
  };
  for (const auto& c : cases) {
    StopToken stop;
    StopAtTask sink(c.task, stop);
    test::FaultyFileSystem fs;
    std::map<std::string, int> opens;
    if (c.at_comparison) {
      fs.on_open = [&](const std::string& path) {
        if (++opens[path] == 2) stop.Request();
      };
    }
    CheckEnvironment env(fs, stop);
    env.progress = &sink;
    env.threads = 1;
    CheckSettings settings = Quiet();
    settings.report.logging = true;
    settings.report.log_path = t.Path("reports/");
    CheckResult r = CheckSync(s, settings, env);
    EXPECT_FALSE(r.completed) << c.stage;
    EXPECT_TRUE(r.stopped) << c.stage;
    EXPECT_FALSE(r.problem) << c.stage;
    EXPECT_TRUE(stop.Requested()) << c.stage;  // the engine never clears its owner's request
    EXPECT_EQ(s.getStatString(), before) << c.stage;
    EXPECT_EQ(s.WorkingFiles.Item(t.Path("c")), nullptr) << c.stage;
    EXPECT_EQ(s.record.LastRefresh, refresh) << c.stage;
    EXPECT_FALSE(s.record.Modified) << c.stage;
    EXPECT_TRUE(r.report_path.empty()) << c.stage;
    EXPECT_NE(access(t.Path("reports").c_str(), F_OK), 0) << c.stage;
  }
}

TEST(CheckSync, StopRequestedBeforeTheStartReadsNothing) {
  test::TempTree t({{"a", "1"}});
  ProjectState s = NewProject(t);
  StopToken stop;
  stop.Request();
  test::FaultyFileSystem fs;
  int opens = 0;
  fs.on_open = [&](const std::string&) { ++opens; };
  CheckEnvironment env(fs, stop);
  CheckResult r = CheckSync(s, Quiet(), env);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(opens, 0);
  EXPECT_EQ(s.WorkingFiles.Count(), 0u);
}

// A file written to while it is read would otherwise be stored with the CRC of half a file. It
// keeps its previous state and is an error like an unreadable file: something in the folder is
// moving, so the check counts as incomplete and the synchronisation after it deletes nothing.
TEST(CheckSync, FileChangingWhileReadKeepsItsPreviousState) {
  test::TempTree t({{"log.txt", "first"}, {"other", "x"}});
  ProjectState s = NewProject(t);
  ASSERT_TRUE(Check(s, Quiet()).completed);
  AcceptAll(s);
  t.Write("growing.txt", "new file");
  test::FaultyFileSystem fs;
  fs.during_read = [&](const std::string& path) {
    if (path == t.Path("log.txt") || path == t.Path("growing.txt")) {
      std::ofstream(path, std::ios::app) << "more";
    }
  };
  CheckResult r = Check(s, Quiet(), fs);
  ASSERT_TRUE(r.completed);
  EXPECT_EQ(r.errors.size(), 2u);
  EXPECT_TRUE(s.CheckHadErrors);
  EXPECT_EQ(Statuses(s, t),
            (std::map<std::string, std::string>{{"log.txt", "99"}, {"other", "99"}}));
  EXPECT_EQ(s.WorkingFiles.Item(t.Path("log.txt"))->CRC,
            s.BaselineFiles.Item(t.Path("log.txt"))->CRC);
}

// Four bytes that make `data` + bytes end with the given CRC-32.
std::string ForceCrc(const std::string& data, uint32_t wanted) {
  const auto& table = Crc32Table();
  uint32_t r = wanted ^ 0xFFFFFFFFu;
  std::vector<uint8_t> idx;
  for (int k = 0; k < 4; ++k) {
    uint8_t j = 0;
    while ((table[j] >> 24) != (r >> 24)) ++j;
    idx.push_back(j);
    r = (r ^ table[j]) << 8;
  }
  uint32_t reg =
      Crc32UpdateByTable(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(data.data()), data.size());
  std::string out = data;
  for (int k = 3; k >= 0; --k) {
    uint8_t b = static_cast<uint8_t>((reg ^ idx[static_cast<size_t>(k)]) & 0xFF);
    out += static_cast<char>(b);
    reg = (reg >> 8) ^ table[idx[static_cast<size_t>(k)]];
  }
  return out;
}

// Saves the project with acceptance, the way the window and the command line do, and returns the
// project file's text.
std::string SaveAccepted(ProjectState& s, const test::TempTree& t,
                         FileSystem& fs = RealFileSystem()) {
  class Host : public ProjectFileHost {
   public:
    std::string ChooseProjectFile(bool) override { return {}; }
  } host;
  s.record.ProjectFile = t.Path("p.wfp");
  std::vector<AcceptedFile> accepted;
  EXPECT_TRUE(SaveFileList(s.record, s.WorkingFiles.Edit(), host, accepted, {.fs = fs}).done());
  s.Accept(accepted);
  return t.Read("p.wfp");
}

std::vector<std::string> ErrorPaths(const CheckResult& r) {
  std::vector<std::string> paths;
  for (const CheckError& e : r.errors) paths.push_back(e.path);
  return paths;
}

// What a check cannot read (a folder it cannot list, a folder it can list but not enter, a file
// it cannot open or read to the end, a file that vanishes, a name the file system calls too
// long) is never a deletion and never a change: the records keep their last state, the check
// names each with the system's reason and counts as incomplete, and accepting keeps them as
// they were. Only "does not exist" removes a file.
TEST(CheckSync, WhatCannotBeReadKeepsItsStateAndIsNamed) {
  using Arrange = std::function<void(const test::TempTree&, test::FaultyFileSystem&)>;
  struct Case {
    const char* name;
    Arrange arrange;
    std::vector<std::string> errors;  // relative paths named, besides fresh-secret
    std::vector<std::string> kept;    // baseline files that keep their state
    const char* reason;
  } cases[] = {
      {"folder not listable",
       [](const test::TempTree& t, test::FaultyFileSystem& fs) {
         fs.unlistable_folders.insert(t.Path("locked"));
       },
       {"locked"},
       {"locked/b", "locked/deeper/c"},
       "Permission denied"},
      {"folder listable, not enterable",
       [](const test::TempTree& t, test::FaultyFileSystem& fs) {
         fs.unreachable = {t.Path("locked/b"), t.Path("locked/deeper")};
       },
       {"locked/deeper", "locked/b"},
       {"locked/b", "locked/deeper/c"},
       "Permission denied"},
      {"file cannot be opened",
       [](const test::TempTree& t, test::FaultyFileSystem& fs) {
         fs.unreadable.insert(t.Path("secret"));
       },
       {"secret"},
       {"secret"},
       "Permission denied"},
      {"file cannot be read to the end",
       [](const test::TempTree& t, test::FaultyFileSystem& fs) {
         fs.failing_reads.insert(t.Path("secret"));
       },
       {"secret"},
       {"secret"},
       "the file could not be read to the end"},
  };
  for (const auto& c : cases) {
    test::TempTree t({{"a", "alpha"},
                      {"secret", "s1"},
                      {"gone", "g"},
                      {"locked/b", "b1"},
                      {"locked/deeper/c", "c1"}});
    ProjectState s = NewProject(t);
    ASSERT_TRUE(Check(s, Quiet()).completed);
    AcceptAll(s);
    // Had these been read, each would be changed.
    for (const char* rel : {"secret", "locked/b", "locked/deeper/c"}) {
      t.Write(rel, std::string(40, 'z'));  // more than the failing read's one good block
    }
    ::unlink(t.Path("gone").c_str());
    t.Write("locked/fresh", "not in the baseline");
    t.Write("fresh-secret", "not in the baseline either");
    test::FaultyFileSystem fs;
    c.arrange(t, fs);
    fs.unreadable.insert(t.Path("fresh-secret"));

    CheckResult r = Check(s, Quiet(), fs);
    ASSERT_TRUE(r.completed) << c.name;
    EXPECT_TRUE(s.CheckHadErrors) << c.name;
    EXPECT_FALSE(s.CheckReadEverything()) << c.name;
    std::vector<std::string> expected_errors = {t.Path("fresh-secret")};
    for (const auto& rel : c.errors) expected_errors.push_back(t.Path(rel));
    std::sort(expected_errors.begin(), expected_errors.end());
    std::vector<std::string> errors = ErrorPaths(r);
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors, expected_errors) << c.name;
    for (const CheckError& e : r.errors) {
      if (e.path != t.Path("fresh-secret")) {
        EXPECT_EQ(e.reason, c.reason) << c.name;
      }
    }
    for (const auto& rel : c.kept) {
      const FileClass* w = s.WorkingFiles.Item(t.Path(rel));
      ASSERT_NE(w, nullptr) << c.name << " " << rel;
      EXPECT_EQ(w->Tag, FileStatus::Unchanged) << c.name << " " << rel;
      EXPECT_EQ(w->CRC, s.BaselineFiles.Item(t.Path(rel))->CRC) << c.name << " " << rel;
      EXPECT_EQ(w->FileSize, 2) << c.name << " " << rel;
    }
    // A file that does not exist is deleted; an unreadable one the baseline lacks is not added.
    EXPECT_EQ(s.WorkingFiles.Item(t.Path("gone"))->Tag, FileStatus::Deleted) << c.name;
    EXPECT_EQ(s.WorkingFiles.Item(t.Path("fresh-secret")), nullptr) << c.name;

    // Accepting stores the kept records as they were, never "0", and keeps them in the baseline.
    const std::string text = SaveAccepted(s, t, fs);
    for (const auto& rel : c.kept) {
      const FileClass* b = s.BaselineFiles.Item(t.Path(rel));
      ASSERT_NE(b, nullptr) << c.name << " " << rel;
      EXPECT_NE(b->CRC, "0") << c.name << " " << rel;
      EXPECT_NE(text.find(t.Path(rel) + "|2|"), std::string::npos) << c.name << " " << rel;
    }
    EXPECT_EQ(text.find(t.Path("gone") + "|"), std::string::npos) << c.name;
  }
}

// A baseline file the current selection no longer examines (its type taken out, sub-folders
// turned off, an empty file with INCNULL off, anything hidden) still exists: it is not reported
// deleted, it leaves the result (so nothing counts, lists or synchronises it), and accepting takes
// it out of the baseline, so it comes back as new if the selection takes it in again.
TEST(CheckSync, FilesOutsideTheSelectionAreNotDeletions) {
  struct Case {
    const char* name;
    std::function<void(ProjectState&, CheckSettings&)> narrow;
    std::vector<std::string> left_out;  // besides the hidden files, always left out
  } cases[] = {
      {"type taken out",
       [](ProjectState& s, CheckSettings&) { s.record.FileTypes = "GIF"; },
       {"b.jpg"}},
      {"sub-folders off",
       [](ProjectState& s, CheckSettings&) { s.record.IncludeSubfolders = false; },
       {"sub/c.gif"}},
      {"INCNULL off",
       [](ProjectState&, CheckSettings& settings) { settings.include_null = false; },
       {"empty.gif"}},
      {"nothing else", [](ProjectState&, CheckSettings&) {}, {}},
  };
  const std::vector<std::string> hidden = {".hidden.gif", ".cache/d.gif", "sub/.e.gif"};
  for (const auto& c : cases) {
    test::TempTree t({{"a.gif", "a"},
                      {"b.jpg", "b"},
                      {"sub/c.gif", "c"},
                      {"empty.gif", ""},
                      {".hidden.gif", "h"},
                      {".cache/d.gif", "d"},
                      {"sub/.e.gif", "e"}});
    ProjectState s = NewProject(t, false, "GIF;JPG");
    ASSERT_TRUE(Check(s, Quiet()).completed);
    AcceptAll(s);
    // A project file from elsewhere may list hidden files; the walk never reports them.
    for (const auto& rel : hidden) s.BaselineFiles.Edit().Add(t.Path(rel), 1, "X", "2020", false);
    ASSERT_EQ(s.BaselineFiles.Count(), 7u);

    CheckSettings settings = Quiet();
    c.narrow(s, settings);
    CheckResult r = Check(s, settings);
    ASSERT_TRUE(r.completed) << c.name;
    EXPECT_TRUE(r.errors.empty()) << c.name;
    EXPECT_EQ(s.counts.Deleted, 0) << c.name;
    EXPECT_EQ(s.counts.Unchanged, static_cast<int64_t>(4 - c.left_out.size())) << c.name;
    std::vector<std::string> out = hidden;
    out.insert(out.end(), c.left_out.begin(), c.left_out.end());
    for (const auto& rel : out) {
      EXPECT_EQ(s.WorkingFiles.Item(t.Path(rel)), nullptr) << c.name << " " << rel;
    }
    SyncRules rules;
    rules.SyncDelete = true;
    s.record.TargetPath = t.Path("mirror");
    auto plan = BuildSyncPlan(s, rules);
    ASSERT_TRUE(plan) << c.name;
    EXPECT_EQ(plan->Count(), 0u) << c.name;  // nothing to delete, nothing to copy

    const std::string text = SaveAccepted(s, t);
    for (const auto& rel : out) {
      EXPECT_EQ(s.BaselineFiles.Item(t.Path(rel)), nullptr) << c.name << " " << rel;
      EXPECT_EQ(text.find(t.Path(rel) + "|"), std::string::npos) << c.name << " " << rel;
    }
    EXPECT_EQ(s.BaselineFiles.Count(), 4 - c.left_out.size()) << c.name;

    // Taken in again, they are new files, not changed ones.
    s.RebuildWorkingFromBaseline();
    s.record.FileTypes = "GIF;JPG";
    s.record.IncludeSubfolders = true;
    ASSERT_TRUE(Check(s, Quiet()).completed) << c.name;
    EXPECT_EQ(s.counts.New, static_cast<int64_t>(c.left_out.size())) << c.name;
    EXPECT_EQ(s.counts.Changed, 0) << c.name;
  }
}

// The check's own fingerprints of the files a stage swaps for other things must never be what the
// swap brought in: a sub-folder replaced by a link to another folder between the walk and the
// read (or between the read and the byte comparison) makes its files errors, or not duplicates,
// and not a byte outside the watched folder is read.
TEST(CheckSync, ASubfolderSwappedForALinkIsNeverReadThrough) {
  const std::string x = ForceCrc("xxxx", 0xBEEF);
  const std::string y = ForceCrc("yyyy", 0xBEEF);  // same size and CRC as x, other bytes
  struct Case {
    const char* name;
    int at_read;  // swap before this read of data/sub/one (1: fingerprint, 2: comparison)
  } cases[] = {{"before the fingerprint", 1}, {"before the byte comparison", 2}};
  for (const auto& c : cases) {
    test::TempTree t({{"data/top", "t"},
                      {"data/sub/one", x},
                      {"data/sub/two", y},
                      {"outside/one", std::string(100, 'o')},
                      {"outside/two", std::string(100, 'o')}});
    ProjectState s = NewProject(t);
    s.record.Path = t.Path("data");
    if (c.at_read == 1) {
      ASSERT_TRUE(Check(s, Quiet()).completed);
      AcceptAll(s);
    }
    test::FaultyFileSystem fs;
    int reads = 0;
    fs.before_operation = [&](std::string_view operation, const std::string& path) {
      if (operation != "read" || path != t.Path("data/sub/one") || ++reads != c.at_read) return;
      ASSERT_EQ(::rename(t.Path("data/sub").c_str(), t.Path("moved").c_str()), 0);
      ASSERT_EQ(::symlink(t.Path("outside").c_str(), t.Path("data/sub").c_str()), 0);
    };
    CheckResult r = Check(s, Quiet(), fs, 1);
    ASSERT_TRUE(r.completed) << c.name;
    EXPECT_EQ(reads, c.at_read) << c.name;
    if (c.at_read == 1) {
      // Nothing of "outside" was read: only "top" (one byte).
      EXPECT_EQ(r.bytes_read, 1) << c.name;
      EXPECT_EQ(ErrorPaths(r),
                (std::vector<std::string>{t.Path("data/sub/one"), t.Path("data/sub/two")}))
          << c.name;
      EXPECT_EQ(r.errors[0].reason, "a symbolic link is in the way, and links are never followed");
      EXPECT_EQ(s.getStatString(), "3|0|0|0|0") << c.name;
      EXPECT_EQ(s.WorkingFiles.Item(t.Path("data/sub/one"))->CRC, "BEEF") << c.name;
    } else {
      // The two equal-CRC files were compared through the link: the outside copies are equal, the
      // real ones are not. No group forms.
      EXPECT_EQ(s.DuplicateGroups.Count(), 0u) << c.name;
      EXPECT_EQ(s.getStatString(), "0|0|3|0|0") << c.name;
    }
  }
}

// Real permissions: the same outcomes without an injected fault. Runs where this process is held
// to file permissions (in CI through the permissions_enforced entries).
TEST(CheckSync, RealPermissionsKeepStateAndAreNamed) {
  if (!test::FilePermissionsAreEnforced()) GTEST_SKIP() << "this process reads any folder";
  test::TempTree t({{"a", "alpha"},
                    {"secret", "s1"},
                    {"locked/b", "b1"},
                    {"shut/c", "c1"},
                    {"shut/deeper/d", "d1"}});
  ProjectState s = NewProject(t);
  ASSERT_TRUE(Check(s, Quiet()).completed);
  AcceptAll(s);
  for (const char* rel : {"secret", "locked/b", "shut/c", "shut/deeper/d"}) t.Write(rel, "longer");
  ASSERT_EQ(::chmod(t.Path("secret").c_str(), 0), 0);
  ASSERT_EQ(::chmod(t.Path("locked").c_str(), 0), 0);
  ASSERT_EQ(::chmod(t.Path("shut").c_str(), 0444), 0);  // listable, not enterable
  CheckResult r = Check(s, Quiet());
  ::chmod(t.Path("shut").c_str(), 0755);
  ::chmod(t.Path("locked").c_str(), 0755);
  ASSERT_TRUE(r.completed);
  EXPECT_TRUE(s.CheckHadErrors);
  std::vector<std::string> paths = ErrorPaths(r);
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{t.Path("locked"), t.Path("secret"), t.Path("shut/c"),
                                             t.Path("shut/deeper")}));
  for (const CheckError& e : r.errors) EXPECT_EQ(e.reason, "Permission denied") << e.path;
  EXPECT_EQ(s.getStatString(), "5|0|0|0|0");
}

// A folder chain deeper than the system takes in one path, built and removed level by level.
class DeepChain {
 public:
  DeepChain(const std::string& root, int levels, size_t name_size) {
    levels_.push_back(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (int i = 0; i < levels; ++i) {
      const std::string name = std::string(name_size, static_cast<char>('a' + i % 26));
      const int dir = levels_.back();
      const int file = ::openat(dir, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (i > 0 && file >= 0) {
        EXPECT_EQ(::write(file, "deep", 4), 4);
      }
      if (file >= 0) ::close(file);
      EXPECT_EQ(::mkdirat(dir, name.c_str(), 0755), 0);
      levels_.push_back(::openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      relative_.push_back(relative_.empty() ? name : relative_.back() + "/" + name);
      names_.push_back(name);
    }
  }
  ~DeepChain() {
    for (size_t i = levels_.size() - 1; i > 0; --i) {
      ::unlinkat(levels_[i], "f", 0);
      ::close(levels_[i]);
      ::unlinkat(levels_[i - 1], names_[i - 1].c_str(), AT_REMOVEDIR);
    }
    ::unlinkat(levels_[0], "f", 0);
    ::close(levels_[0]);
  }
  // The folders below the root, each relative to it.
  const std::vector<std::string>& relative() const { return relative_; }

 private:
  std::vector<int> levels_;
  std::vector<std::string> names_;
  std::vector<std::string> relative_;
};

// A folder or a file whose path is longer than the system takes is named as an error, never
// left out in silence, and the walk goes on past it.
TEST(CheckSync, APathTooLongForTheSystemIsNamedAndTheWalkGoesOn) {
  test::TempTree t({{"a", "alpha"}});
  DeepChain chain(t.root(), 20, 240);  // about 4,800 bytes below the folder
  ProjectState s = NewProject(t);
  CheckResult r = Check(s, Quiet());
  ASSERT_TRUE(r.completed);
  EXPECT_NE(s.WorkingFiles.Item(t.Path("a")), nullptr);
  for (const CheckError& e : r.errors) EXPECT_EQ(e.reason, "File name too long") << e.path;
  // Every file of the chain was either read or lies at or below a path the check names.
  for (const std::string& folder : chain.relative()) {
    const std::string file = t.Path(folder + "/f");
    const bool named = std::any_of(r.errors.begin(), r.errors.end(), [&](const CheckError& e) {
      return file == e.path || file.starts_with(e.path + "/");
    });
    EXPECT_TRUE(named || s.WorkingFiles.Item(file) != nullptr) << folder.size();
  }
  EXPECT_EQ(s.CheckHadErrors, !r.errors.empty());
}

TEST(CheckSync, DuplicatesNeedEqualBytesNotJustEqualCrc) {
  const std::string a = ForceCrc("aaaa", 0x12345678);
  const std::string b = ForceCrc("bbbb", 0x12345678);  // same size, same CRC, other bytes
  test::TempTree t({{"x/a1", a}, {"y/a2", a}, {"b", b}, {"unique", "u"}, {"z/a3", a}});
  ProjectState s = NewProject(t);
  ASSERT_TRUE(Check(s, Quiet()).completed);
  EXPECT_EQ(s.WorkingFiles.Item(t.Path("b"))->CRC, "12345678");
  EXPECT_EQ(s.WorkingFiles.Item(t.Path("x/a1"))->CRC, "12345678");
  ASSERT_EQ(s.DuplicateGroups.Count(), 1u);
  const FileHolder* g = s.DuplicateGroups.Item(size_t{1});
  EXPECT_EQ(g->SubFiles().Count() + 1, 3u);
  EXPECT_EQ(s.counts.Duplicates, 3);
  EXPECT_EQ(s.getStatString(), "0|0|5|0|3");
  std::vector<std::string> members = {g->FileName};
  for (const auto& sub : g->SubFiles()) members.push_back(sub->Value);
  std::sort(members.begin(), members.end());
  EXPECT_EQ(members, (std::vector<std::string>{t.Path("x/a1"), t.Path("y/a2"), t.Path("z/a3")}));
  // The duplicates view: a header, then every file of the group.
  auto rows = s.DuplicateRows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_NE(rows[0].group, nullptr);
  EXPECT_NE(rows[1].file, nullptr);
}

TEST(CheckSync, CrcGroupSplitsIntoSeveralGroupsWithSuffixedKeys) {
  const std::string a = ForceCrc("aaaa", 0xCAFE);
  const std::string b = ForceCrc("bbbb", 0xCAFE);
  test::TempTree t({{"a1", a}, {"a2", a}, {"b1", b}, {"b2", b}});
  ProjectState s = NewProject(t);
  ASSERT_TRUE(Check(s, Quiet()).completed);
  ASSERT_EQ(s.DuplicateGroups.Count(), 2u);
  EXPECT_NE(s.DuplicateGroups.Item("CAFE"), nullptr);
  EXPECT_NE(s.DuplicateGroups.Item("CAFE-2"), nullptr);
  EXPECT_EQ(s.counts.Duplicates, 4);
}

// Groups come largest waste first (size times the copies beyond the first); equal waste keeps the
// walk's order of the groups' first files; empty files waste nothing and come last, and only
// INCNULL brings them in at all.
TEST(CheckSync, DuplicateGroupsComeLargestWasteFirst) {
  const std::string big(1000, 'b'), third(400, 't'), p(50, 'p'), q(50, 'q'), small(10, 's');
  test::TempTree t({{"e1", ""},
                    {"s1", small},
                    {"q1", q},
                    {"p1", p},
                    {"t1", third},
                    {"d/b1", big},
                    {"e2", ""},
                    {"s2", small},
                    {"p2", p},
                    {"q2", q},
                    {"t2", third},
                    {"d/t3", third},
                    {"b2", big}});
  for (const bool include_null : {true, false}) {
    CheckSettings settings = Quiet();
    settings.include_null = include_null;
    ProjectState s = NewProject(t);
    ASSERT_TRUE(Check(s, settings).completed);
    // The walk's order of the first files of the two groups that waste 50 bytes each.
    std::vector<std::string> walked;
    for (const FileClass& f : s.WorkingFiles) walked.push_back(f.FileName);
    const auto at = [&](const std::string& rel) {
      return std::find(walked.begin(), walked.end(), t.Path(rel)) - walked.begin();
    };
    const std::string first_p = at("p1") < at("p2") ? "p1" : "p2";
    const std::string first_q = at("q1") < at("q2") ? "q1" : "q2";
    std::vector<std::string> ties = {first_p, first_q};
    if (at(first_q) < at(first_p)) std::swap(ties[0], ties[1]);

    std::vector<std::pair<char, size_t>> order;  // first letter of each group's files, group size
    std::vector<std::string> firsts;
    for (const auto& g : s.DuplicateGroups) {
      const std::string name = g->FileName.substr(g->FileName.rfind('/') + 1);
      order.emplace_back(name[0], g->SubFiles().Count() + 1);
      firsts.push_back(name);
    }
    std::vector<std::pair<char, size_t>> expected = {
        {'b', 2}, {'t', 3}, {ties[0][0], 2}, {ties[1][0], 2}, {'s', 2}};
    if (include_null) expected.push_back({'e', 2});
    EXPECT_EQ(order, expected) << include_null;
    ASSERT_GE(firsts.size(), 4u);
    EXPECT_EQ(firsts[2], ties[0]);
    EXPECT_EQ(firsts[3], ties[1]);
    EXPECT_EQ(s.counts.Duplicates, include_null ? 13 : 11);
  }
}

TEST(CheckSync, EmptyFilesGroupUnreadableFilesNever) {
  test::TempTree t({{"e1", ""}, {"e2", ""}, {"l1", "locked one"}, {"l2", "locked two"}});
  test::FaultyFileSystem fs;
  fs.unreadable = {t.Path("l1"), t.Path("l2")};
  ProjectState s = NewProject(t);
  ASSERT_TRUE(Check(s, Quiet(), fs).completed);
  ASSERT_EQ(s.DuplicateGroups.Count(), 1u);
  EXPECT_EQ(s.counts.Duplicates, 2);
  EXPECT_EQ(s.DuplicateGroups.Item(size_t{1})->Key, "0");

  CheckSettings off = Quiet();
  off.check_double = false;
  ProjectState s2 = NewProject(t);
  ASSERT_TRUE(Check(s2, off, fs).completed);
  EXPECT_EQ(s2.DuplicateGroups.Count(), 0u);
  EXPECT_EQ(s2.counts.Duplicates, 0);
}

TEST(CheckSync, ParallelFingerprintingEqualsSequential) {
  test::TempTree t;
  for (int i = 0; i < 300; ++i) {
    t.Write("d" + std::to_string(i % 7) + "/f" + std::to_string(i),
            std::string(static_cast<size_t>(i * 37 % 5000), static_cast<char>('a' + i % 3)));
  }
  auto describe = [&](unsigned threads) {
    ProjectState s = NewProject(t);
    EXPECT_TRUE(Check(s, Quiet(), RealFileSystem(), threads).completed);
    std::string text;
    for (const FileClass& f : s.WorkingFiles) {
      text += f.FileName + " " + f.CRC + " " + std::to_string(f.FileSize) + " " +
              std::string(StatusCode(f.Tag)) + "\n";
    }
    for (const auto& g : s.DuplicateGroups) {
      text += "group " + g->Key + " " + g->FileName + " " + std::to_string(g->SubFiles().Count()) +
              "\n";
    }
    return text + s.getStatString();
  };
  const std::string one = describe(1);
  EXPECT_EQ(describe(4), one);
  EXPECT_EQ(describe(0), one);
}

// A loaded list given away and one copied from make the same state: same records, same fields,
// nothing shared between baseline and working list.
TEST(ProjectStateLoad, MovingTheLoadedListMatchesCopyingIt) {
  auto loaded = [] {
    FileCollection files{PathKeyPolicy(CaseRule::Sensitive)};
    files.Add("/w/a", 1, "A", "2026-12-05 10:00:00", true);
    FileClass* b = files.Add("/w/b", 2, "odd crc", "odd time", true);
    b->HasQuick = true;
    b->SetQuick({11, 12, 13});
    FileClass* c = files.Add("/w/c", 3, "C", "", true);
    c->IsDirty = true;  // nothing a loaded list should carry, but neither path may keep it
    c->IsNew = true;
    c->CopyToOld();
    return files;
  };
  auto describe = [](const FileCollection& files) {
    std::string text;
    for (const FileClass& f : files) {
      text += f.FileName.str() + "|" + std::to_string(f.FileSize) + "|" + f.CRC.str() + "|" +
              f.FileModified.str() + "|" + std::string(StatusCode(f.Tag)) + "|" +
              std::to_string(f.DoExist) + std::to_string(f.IsDirty) + std::to_string(f.IsNew) +
              std::to_string(f.HasQuick) + "|" + std::to_string(f.Quick().inode) + "|" +
              std::to_string(f.OldFileIfAny() != nullptr) + "\n";
    }
    return text;
  };
  ProjectState copied{PathKeyPolicy(CaseRule::Sensitive)};
  const FileCollection source = loaded();
  copied.AddLoadedFiles(source);
  ProjectState moved{PathKeyPolicy(CaseRule::Sensitive)};
  moved.AddLoadedFiles(loaded());
  EXPECT_EQ(describe(moved.BaselineFiles), describe(copied.BaselineFiles));
  EXPECT_EQ(describe(moved.WorkingFiles), describe(copied.WorkingFiles));
  EXPECT_FALSE(moved.WorkingFromCheck);
  // One list serves both until either changes; a change to the working list leaves the baseline.
  moved.WorkingFiles.Edit().Item("/w/a")->FileSize = 99;
  EXPECT_EQ(moved.BaselineFiles.Item("/w/a")->FileSize, 1);
  EXPECT_EQ(moved.WorkingFiles.Item("/w/a")->FileSize, 99);
}

TEST(CheckSync, NamesDifferingInCaseUnderTheWindowsRule) {
  test::TempTree t({{"photo.JPG", "new bytes"}});
  ProjectState s = NewProject(t, true, "", PathKeyPolicy(CaseRule::Insensitive));
  FileCollection stored{PathKeyPolicy(CaseRule::Insensitive)};
  stored.Add(t.root() + "/PHOTO.jpg", 3, "ABC", "2020-01-01 00:00:00", true);
  s.AddLoadedFiles(stored);
  ASSERT_TRUE(Check(s, Quiet()).completed);
  ASSERT_EQ(s.WorkingFiles.Count(), 1u);
  const FileClass& f = *s.WorkingFiles.begin();
  EXPECT_EQ(f.FileName, t.Path("photo.JPG"));  // the spelling found on disk
  EXPECT_EQ(f.Tag, FileStatus::Changed);
}

TEST(CheckSync, HostileNamesAndLinkLoopComplete) {
  test::TempTree t({{"with space.txt", "1"},
                    {"a&b.txt", "2"},
                    {"hash#.txt", "3"},
                    {"100%.txt", "4"},
                    {"quo'te\".txt", "5"},
                    {"pipe|name.txt", "6"},
                    {"Ünïcødé/日本.txt", "7"}});
  ASSERT_EQ(::symlink(t.root().c_str(), t.Path("loop").c_str()), 0);
  ProjectState s = NewProject(t);
  ASSERT_TRUE(Check(s, Quiet()).completed);
  EXPECT_EQ(s.counts.New, 7);
}

TEST(CheckErrorsText, CountsAllListsTheFirstFewWithTheirReasons) {
  std::vector<CheckError> errors;
  EXPECT_EQ(CheckErrorsText(errors), "");
  for (int i = 1; i <= 7; ++i)
    errors.push_back({"/d/f" + std::to_string(i), "reason " + std::to_string(i)});
  const std::string header =
      ReplacePlaceholder(LangText("TXT_CHECK_NOT_READ"), "%COUNT%", "7") + "\n";
  struct Case {
    size_t max_listed;
    std::string tail;
  } cases[] = {
      {7,
       "\n/d/f1: reason 1\n/d/f2: reason 2\n/d/f3: reason 3\n/d/f4: reason 4\n/d/f5: reason "
       "5\n/d/f6: reason 6\n/d/f7: reason 7"},
      {2, "\n/d/f1: reason 1\n/d/f2: reason 2\n" +
              ReplacePlaceholder(LangText("TXT_CHECK_NOT_READ_MORE"), "%COUNT%", "5")},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckErrorsText(errors, c.max_listed), header + c.tail);
  EXPECT_NE(header.find("Files or folders that could not be read: 7."), std::string::npos);
}

TEST(ClassifyFiles, ViewsExcludeAndUnexaminedRecords) {
  test::TempTree t({{"keep", "k"}, {"change", "c"}, {"gone", "g"}});
  ProjectState s = NewProject(t);
  ASSERT_TRUE(Check(s, Quiet()).completed);
  AcceptAll(s);
  // Before any check of a freshly loaded list, records keep the unchanged status they were
  // listed with, so an accepting save cannot drop them.
  EXPECT_EQ(s.getStatString(), "3|0|0|0|0");
  EXPECT_EQ(s.ClassifyFiles(false).size(), 3u);
  EXPECT_EQ(s.getStatString(), "3|0|0|0|0");

  t.Write("change", "cc");
  ::unlink(t.Path("gone").c_str());
  t.Write("new", "n");
  ASSERT_TRUE(Check(s, Quiet()).completed);
  struct Case {
    FileView view;
    bool exclude;
    size_t rows;
  } cases[] = {{FileView::All, false, 4},       {FileView::All, true, 3},
               {FileView::New, false, 1},       {FileView::Changed, false, 1},
               {FileView::Deleted, false, 1},   {FileView::Unchanged, false, 1},
               {FileView::Duplicates, false, 0}};
  for (const auto& c : cases) {
    s.CurrentView = c.view;
    EXPECT_EQ(s.ClassifyFiles(c.exclude).size(), c.rows) << static_cast<int>(c.view);
    EXPECT_EQ(s.getStatString(), "1|1|1|1|0");  // switching views never changes the counts
  }
}

// The whole round: a name holding "|" is checked, saved, reopened and checked again.
TEST(CheckSync, PipeInNameSurvivesSaveAndReopen) {
  test::TempTree t({{"data/a|b.txt", "pipe"}, {"data/plain.txt", "plain"}});
  ProjectState s{PathKeyPolicy(CaseRule::Sensitive)};
  s.record.Path = t.Path("data");
  s.record.AllFiles = true;
  s.record.ProjectFile = t.Path("p.wfp");
  ASSERT_TRUE(Check(s, Quiet()).completed);

  class Host : public ProjectFileHost {
   public:
    std::string ChooseProjectFile(bool) override { return {}; }
  } host;
  std::vector<AcceptedFile> accepted;
  ASSERT_TRUE(
      SaveFileList(s.record, s.WorkingFiles.Edit(), host, accepted, {.fs = RealFileSystem()})
          .done());
  s.Accept(accepted);

  LoadedProject loaded;
  loaded.files = FileCollection(PathKeyPolicy(CaseRule::Sensitive));
  ASSERT_TRUE(ReadProjectFile(t.Path("p.wfp"), host, RealFileSystem(), loaded).done());
  ProjectState reopened{PathKeyPolicy(CaseRule::Sensitive)};
  reopened.record = loaded.record;
  reopened.AddLoadedFiles(loaded.files);
  ASSERT_TRUE(Check(reopened, Quiet()).completed);
  EXPECT_EQ(reopened.getStatString(), "2|0|0|0|0");
  EXPECT_NE(reopened.WorkingFiles.Item(t.Path("data/a|b.txt")), nullptr);
}

// An excluded file or folder is out of the project: the walk neither lists the folder nor reads
// the file, a baseline record an exclude now covers is not a deletion and leaves the list, and no
// synchronisation plans anything for it, not even from a list loaded before the exclude existed.
TEST(CheckSync, ExcludedPathsAreNeitherReadNorReportedNorSynchronised) {
  test::TempTree t({{"keep.txt", "k"},
                    {"x.tmp", "t"},
                    {"src/deep/y.tmp", "t2"},
                    {"src/main.c", "m"},
                    {"web/node_modules/lib/i.js", "i"},
                    {"build/out.bin", "o"},
                    {"src/build/gen.c", "g"}});
  ProjectState s = NewProject(t);
  s.record.TargetPath = t.root() + "-mirror";
  ASSERT_TRUE(Check(s, Quiet()).completed);
  AcceptAll(s);
  ASSERT_EQ(s.BaselineFiles.Count(), 7u);
  s.record.PendingSync = {{false, t.Path("x.tmp"), 1, s.BaselineFiles.Item(t.Path("x.tmp"))->CRC},
                          {true, t.Path("build/gone.bin"), 1, "ABCD"}};
  s.record.Exclude = {"*.tmp", "node_modules/", "/build/"};
  const std::vector<std::string> excluded = {"x.tmp", "src/deep/y.tmp", "web/node_modules/lib/i.js",
                                             "build/out.bin"};

  // Before any check: the list still holds the excluded files, unchanged, and the rules would
  // copy every unchanged file.
  SyncRules rules{.SyncNew = true, .SyncModified = true, .SyncDelete = true, .SyncAllNew = true};
  auto before = BuildSyncPlan(s, rules);
  ASSERT_TRUE(before);
  for (const auto& rel : excluded) EXPECT_EQ(before->Item(t.Path(rel)), nullptr) << rel;
  EXPECT_EQ(before->Item(t.Path("build/gone.bin")), nullptr);
  EXPECT_EQ(before->Count(), 3u);  // keep.txt, src/main.c, src/build/gen.c

  test::FaultyFileSystem fs;
  std::mutex mutex;
  std::vector<std::string> touched;
  fs.before_operation = [&](std::string_view op, const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    touched.push_back(std::string(op) + " " + path);
  };
  // Changed and deleted under an exclude: neither may show.
  t.Write("x.tmp", "changed");
  std::filesystem::remove(t.Path("src/deep/y.tmp"));
  CheckResult r = Check(s, Quiet(), fs);
  ASSERT_TRUE(r.completed);
  EXPECT_TRUE(r.errors.empty());
  for (const std::string& op : touched) {
    for (const char* part : {"node_modules", "/build/out", ".tmp"}) {
      EXPECT_EQ(op.find(part), std::string::npos) << op;
    }
    EXPECT_NE(op, "list " + t.Path("build"));
  }
  EXPECT_EQ(s.counts.Deleted, 0);
  EXPECT_EQ(s.counts.Changed, 0);
  EXPECT_EQ(s.counts.Unchanged, 3);
  for (const auto& rel : excluded) EXPECT_EQ(s.WorkingFiles.Item(t.Path(rel)), nullptr) << rel;
  auto after = BuildSyncPlan(s, rules);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->Count(), 3u);
  for (const auto& item : *after) EXPECT_EQ(item->Action(), SyncAction::CopyUnchanged);
}

// A check nobody waits for reads at idle I/O priority on every thread that reads, and fingerprints
// at the lowest CPU priority; the thread that ran it gets its I/O priority back. A check someone
// waits for changes neither.
TEST(CheckSync, BackgroundCheckReadsAtIdlePriority) {
  const std::optional<ThreadPriorityReading> start = CurrentThreadPriority();
  if (!start) GTEST_SKIP() << "this host has no thread priorities";
  ASSERT_FALSE(start->idle_io);
  test::TempTree t;
  for (int i = 0; i < 40; ++i) t.Write("d" + std::to_string(i % 3) + "/f" + std::to_string(i), "x");
  for (const bool background : {false, true}) {
    test::FaultyFileSystem fs;
    std::mutex mutex;
    std::vector<std::pair<std::string, ThreadPriorityReading>> seen;
    fs.before_operation = [&](std::string_view op, const std::string& path) {
      const auto now = CurrentThreadPriority();
      ASSERT_TRUE(now);
      std::lock_guard<std::mutex> lock(mutex);
      seen.emplace_back(std::string(op) + " " + path, *now);
    };
    ProjectState s = NewProject(t);
    StopToken stop;
    CheckEnvironment env(fs, stop);
    env.threads = 3;
    env.background = background;
    CheckSettings settings = Quiet();
    settings.check_double = false;  // every read is the fingerprinting's
    ASSERT_TRUE(CheckSync(s, settings, env).completed);
    size_t reads = 0;
    for (const auto& [op, priority] : seen) {
      EXPECT_EQ(priority.idle_io, background) << op;
      if (op.starts_with("read ")) {
        ++reads;
        EXPECT_EQ(priority.nice, background ? 19 : start->nice) << op;
      }
    }
    EXPECT_EQ(reads, 40u);
    const auto end = CurrentThreadPriority();
    EXPECT_FALSE(end->idle_io);
    EXPECT_EQ(end->nice, start->nice);
  }
}

}  // namespace
}  // namespace bw
