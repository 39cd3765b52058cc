#include "sync/sync_executor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/posix_folder_resolution.h"
#include "project/check_engine.h"
#include "support/faulty_file_system.h"
#include "support/file_permissions.h"
#include "support/project_steps.h"
#include "support/recording_prompter.h"
#include "support/temp_tree.h"
#include "support/tree_listing.h"
#include "sync/sync_preview.h"
#include "sync/sync_tasks.h"
#include "sync/target_disposal.h"
#include "text/lang_text.h"
#include "text/problem_text.h"

namespace bw {
namespace {

using Tree = std::map<std::string, std::string>;

class RecordingProgress : public ProgressSink {
 public:
  std::vector<std::string> tasks;
  std::vector<std::string> files;
  std::function<void(const std::string&)> on_file;
  std::function<void(int64_t)> on_value;
  void AddTask(const std::string& key) override { tasks.push_back(key); }
  void SetFile(const std::string& path) override {
    files.push_back(path);
    if (on_file) on_file(path);
  }
  void SetAction(const std::string& key, const std::string& path) override {
    SetFile(key + " " + path);
  }
  void SetValue(int64_t value) override {
    if (on_value) on_value(value);
  }
  std::vector<std::pair<int64_t, int64_t>> totals;  // files, bytes
  std::vector<std::pair<int64_t, int64_t>> done;
  void SetTotals(int64_t files, int64_t bytes) override { totals.emplace_back(files, bytes); }
  void SetDone(int64_t files, int64_t bytes) override { done.emplace_back(files, bytes); }
};

class RecordingStatus : public SyncStatusSink {
 public:
  std::vector<std::string> events;
  void SetStatusText(bool visible, const std::string& text) override {
    events.push_back(visible ? "status " + text : "status cleared");
  }
};

void SetMtime(const std::string& path, int64_t seconds, long nanoseconds = 0) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

int64_t MtimeNs(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// A watched folder "data" and a target folder "mirror" in one temporary tree.
class SyncFixture : public ::testing::Test {
 public:
  test::TempTree t;
  ProjectState state{PathKeyPolicy(CaseRule::Sensitive)};
  test::RecordingPrompter prompter;
  RecordingProgress progress;
  RecordingStatus status;
  StopToken stop;
  SyncRules rules;

  void Build(const Tree& data, const Tree& mirror = {}) {
    t.MakeFolder("data");
    t.MakeFolder("mirror");
    for (const auto& [rel, text] : data) t.Write("data/" + rel, text);
    for (const auto& [rel, text] : mirror) t.Write("mirror/" + rel, text);
    state.record.Path = t.Path("data");
    state.record.TargetPath = t.Path("mirror");
    state.record.AllFiles = true;
    state.record.IncludeSubfolders = true;
  }

  void Check(FileSystem* fs = nullptr) { test::CheckQuietly(state, fs ? *fs : RealFileSystem()); }
  void Accept() { test::AcceptAll(state); }

  SyncEnvironment Env(FileSystem* fs = nullptr) {
    SyncEnvironment env(fs ? *fs : RealFileSystem(), stop);
    env.progress = &progress;
    env.status = &status;
    env.prompter = &prompter;
    return env;
  }

  SyncResult Sync(SyncPlanOptions options = {}, FileSystem* fs = nullptr) {
    return StartSynchronization(state, rules, options, Env(fs));
  }

  Tree Data() const { return test::ListTree(t.Path("data")); }
  Tree Mirror() const { return test::ListTree(t.Path("mirror")); }
  std::string D(const std::string& rel) const { return t.Path("data/" + rel); }
  std::string M(const std::string& rel) const { return t.Path("mirror/" + rel); }
};

// The standard tree: hostile names, a zero-byte file, names differing only in case.
const Tree kHostile = {{"plain.txt", "plain"},
                       {"with space & hash #1 %20 | \"q\".txt", "odd"},
                       {"caf\xC3\xA9/\xC3\xBC.txt", "utf8"},
                       {"Case.txt", "upper"},
                       {"case.txt", "lower"},
                       {"empty", ""},
                       {"a/b/c/deep.bin", std::string("\0\1\2", 3)}};

TEST_F(SyncFixture, FirstSyncCopiesEveryNewFileAndMakesTheFolders) {
  Build(kHostile);
  SetMtime(D("a/b/c/deep.bin"), 1000000000, 123456789);
  Check();
  rules.SyncNew = true;
  SyncResult r = Sync();
  EXPECT_TRUE(r.completed);
  EXPECT_TRUE(r.AllDone());
  EXPECT_EQ(r.copied, static_cast<int64_t>(kHostile.size()));
  EXPECT_EQ(Mirror(), kHostile);
  // The copy keeps the source's last-write time, to the nanosecond.
  EXPECT_EQ(MtimeNs(M("a/b/c/deep.bin")), MtimeNs(D("a/b/c/deep.bin")));
  EXPECT_EQ(MtimeNs(M("a/b/c/deep.bin")), 1000000000123456789);

  EXPECT_EQ(progress.tasks, (std::vector<std::string>{"TXT_SYNC_COLLECTION", "TXT_SYNC_COLL2"}));
  ASSERT_FALSE(progress.files.empty());
  EXPECT_EQ(progress.files[0].substr(0, 14), "TXT_COPYFILES ");
  EXPECT_EQ(status.events, (std::vector<std::string>{"status TXT_SYNCRO1", "status TXT_SYNCRO2",
                                                     "status cleared"}));
  EXPECT_TRUE(prompter.shown.empty());
}

// The executor tells the plan's work (its actions, the bytes of its copies) before the first
// action, then after each action how many are done and the bytes of the copies visited so far.
TEST_F(SyncFixture, ReportsThePlansTotalsAndTheBytesOfEachCopy) {
  const Tree same = {{"x1", "1"}, {"x2", "2"}, {"x3", "3"}};
  Tree data = same;
  data["keep"] = "k";
  data["gone"] = "gggg";
  Build(data, data);
  Check();
  Accept();
  t.Write("data/new", std::string(1000, 'n'));
  t.Write("data/keep", "changed!");
  ASSERT_EQ(::unlink(D("gone").c_str()), 0);
  Check();
  rules.SyncNew = true;
  rules.SyncModified = true;
  rules.SyncDelete = true;
  SyncResult r = Sync();
  ASSERT_TRUE(r.AllDone());
  ASSERT_EQ(r.copied, 2);
  ASSERT_EQ(r.deleted, 1);
  // Totals of the execution stage only: the plan stage tells none.
  EXPECT_EQ(progress.totals, (std::vector<std::pair<int64_t, int64_t>>{{3, 1000 + 8}}));
  ASSERT_EQ(progress.done.size(), 3u);
  for (size_t i = 0; i < progress.done.size(); ++i) {
    EXPECT_EQ(progress.done[i].first, static_cast<int64_t>(i) + 1);
    if (i > 0) {
      EXPECT_GE(progress.done[i].second, progress.done[i - 1].second);
    }
  }
  EXPECT_EQ(progress.done.back().second, 1000 + 8);
}

TEST_F(SyncFixture, EmptyPlanShowsTheStatusBrieflyAndSucceeds) {
  Build({{"a", "1"}});
  Check();
  // Nothing to do touches neither folder: a missing target folder is not even created.
  ASSERT_EQ(::rmdir(M("").c_str()), 0);
  SyncResult r = Sync();  // no rule on
  EXPECT_TRUE(r.completed);
  EXPECT_TRUE(r.AllDone());
  EXPECT_TRUE(r.actions.empty());
  EXPECT_FALSE(std::filesystem::exists(M("")));
  EXPECT_EQ(status.events[1], "status TXT_SYNCRO2");
  EXPECT_EQ(status.events[2], "status cleared");
}

// After a baseline of {keep, edit, gone}, "edit" is changed, "gone" deleted and "new" added;
// the target held a copy of the baseline, with "keep" altered there (at another time, so it is
// not taken for the same file).
TEST(SyncRules, EachRuleDecidesItsFiles) {
  struct Case {
    const char* name;
    bool sync_new, modified, del, all;
    Tree expected;
  } cases[] = {
      {"none", false, false, false, false, {{"keep", "x"}, {"edit", "e1"}, {"gone", "g"}}},
      {"new",
       true,
       false,
       false,
       false,
       {{"keep", "x"}, {"edit", "e1"}, {"gone", "g"}, {"new", "n"}}},
      {"modified", false, true, false, false, {{"keep", "x"}, {"edit", "e22"}, {"gone", "g"}}},
      {"delete", false, false, true, false, {{"keep", "x"}, {"edit", "e1"}}},
      // Every unchanged file the target does not hold as it is is copied.
      {"all", false, false, false, true, {{"keep", "k"}, {"edit", "e1"}, {"gone", "g"}}},
      {"everything", true, true, true, true, {{"keep", "k"}, {"edit", "e22"}, {"new", "n"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    struct Run : SyncFixture {
      void TestBody() override {}
    } f;
    f.Build({{"keep", "k"}, {"edit", "e1"}, {"gone", "g"}},
            {{"keep", "x"}, {"edit", "e1"}, {"gone", "g"}});
    SetMtime(f.M("keep"), 1500000000);
    f.Check();
    f.Accept();
    f.t.Write("data/edit", "e22");
    ::unlink(f.D("gone").c_str());
    f.t.Write("data/new", "n");
    f.Check();
    f.rules.SyncNew = c.sync_new;
    f.rules.SyncModified = c.modified;
    f.rules.SyncDelete = c.del;
    f.rules.SyncAllNew = c.all;
    SyncResult r = f.Sync();
    EXPECT_TRUE(r.AllDone());
    EXPECT_EQ(f.Mirror(), c.expected);
  }
}

TEST_F(SyncFixture, OnlyNewerComparesWholeSeconds) {
  Build({{"same-time", "s"},
         {"older-target", "o"},
         {"newer-target", "n"},
         {"no-target", "m"},
         {"half-second", "h"}},
        {{"same-time", "S"}, {"older-target", "O"}, {"newer-target", "N"}, {"half-second", "H"}});
  const int64_t base = 1700000000;
  for (const char* f : {"same-time", "older-target", "newer-target", "no-target"}) {
    SetMtime(D(f), base);
  }
  SetMtime(M("same-time"), base);
  SetMtime(M("older-target"), base - 5);
  SetMtime(M("newer-target"), base + 5);
  // 10.2 s against 9.9 s: one whole second apart.
  SetMtime(D("half-second"), base + 10, 200000000);
  SetMtime(M("half-second"), base + 9, 900000000);
  Check();
  rules.SyncNew = true;
  rules.SyncOnlyNewer = true;
  SyncResult r = Sync();
  EXPECT_EQ(Mirror(), (Tree{{"same-time", "S"},
                            {"older-target", "o"},
                            {"newer-target", "N"},
                            {"no-target", "m"},
                            {"half-second", "h"}}));
  EXPECT_EQ(r.copied, 3);
  EXPECT_EQ(r.up_to_date, 2);
  EXPECT_TRUE(r.AllDone());  // a target left alone by the rule is not a failure
}

TEST(SourceIsNewer, WholeSecondsAndUnreadableTimes) {
  test::TempTree t({{"s", ""}, {"t", ""}});
  auto root = RealFileSystem().OpenFolderRoot(t.root());
  ASSERT_NE(root, nullptr);
  struct Case {
    int64_t source_s;
    long source_ns;
    int64_t target_s;
    long target_ns;
    bool newer;
  } cases[] = {
      {100, 0, 100, 0, false},         {101, 0, 100, 0, true},
      {100, 900000000, 100, 0, false}, {101, 100000000, 100, 900000000, true},
      {99, 0, 100, 0, false},
  };
  for (const auto& c : cases) {
    SetMtime(t.Path("s"), c.source_s, c.source_ns);
    SetMtime(t.Path("t"), c.target_s, c.target_ns);
    EXPECT_EQ(SourceIsNewer(*root, "t", *root, "s"), c.newer) << c.source_s;
  }
  EXPECT_TRUE(SourceIsNewer(*root, "missing", *root, "s"));
  EXPECT_TRUE(SourceIsNewer(*root, "t", *root, "missing"));
}

// The question is asked where its label promises: before a target newer than its source is
// overwritten, and before a target written after the file was last seen is deleted.
TEST_F(SyncFixture, WarningAsksOnlyBeforeOverwritingOrDeletingANewerFile) {
  Build({{"a", "A2"},
         {"b", "B2"},
         {"c", "C"},
         {"same", "S"},
         {"old", "O2"},
         {"del1", "1"},
         {"del2", "2"},
         {"del3", "3"},
         {"delold", "4"}},
        {{"a", "A1"},
         {"b", "B1"},
         {"same", "S"},
         {"old", "O1"},
         {"del1", "1"},
         {"del2", "2"},
         {"delold", "4"}});
  const int64_t base = 1700000000;
  for (const char* f : {"a", "b", "c", "same", "old", "del1", "del2", "del3", "delold"}) {
    SetMtime(D(f), base);
  }
  for (const char* f : {"a", "b", "same", "del1", "del2"}) SetMtime(M(f), base + 100);
  SetMtime(M("old"), base - 100);
  SetMtime(M("delold"), base - 100);
  Check();
  Accept();
  for (const char* f : {"del1", "del2", "del3", "delold"}) ::unlink(D(f).c_str());
  Check();
  rules.SyncAllNew = true;
  rules.SyncDelete = true;
  rules.SyncWarning = true;
  std::map<std::string, MessageAnswer> answers = {{M("a"), MessageAnswer::Yes},
                                                  {M("b"), MessageAnswer::No},
                                                  {M("del1"), MessageAnswer::Yes},
                                                  {M("del2"), MessageAnswer::No}};
  std::vector<std::string> asked;
  prompter.on_show = [&](const test::RecordingPrompter::Shown& shown) {
    asked.push_back(shown.prompt);
    EXPECT_EQ(shown.buttons, MessageButtons::YesAllNoAllCancel);
    EXPECT_EQ(shown.icon, MessageIcon::Question);
    EXPECT_EQ(shown.title, AppTitle());
    for (const auto& [file, answer] : answers) {
      if (shown.prompt.find(file + "?") != std::string::npos) prompter.answers.push_back(answer);
    }
  };
  SyncResult r = Sync();
  EXPECT_EQ(
      Mirror(),
      (Tree{{"a", "A2"}, {"b", "B1"}, {"c", "C"}, {"same", "S"}, {"old", "O2"}, {"del2", "2"}}));
  std::sort(asked.begin(), asked.end());
  // Nothing is asked for a missing target (c, del3), an older one (old, delold) or an identical
  // one (same).
  EXPECT_EQ(asked,
            (std::vector<std::string>{"Are you sure you want to delete " + M("del1") + "?",
                                      "Are you sure you want to delete " + M("del2") + "?",
                                      "Are you sure you want to overwrite " + M("a") + "?",
                                      "Are you sure you want to overwrite " + M("b") + "?"}));
  EXPECT_EQ(r.skipped, 2);     // the two answered No
  EXPECT_EQ(r.up_to_date, 2);  // same, and del3 with nothing to delete
  EXPECT_FALSE(r.AllDone());
  EXPECT_TRUE(r.completed);
}

// Yes to all and No to all answer the rest of the run; Cancel ends it there.
TEST_F(SyncFixture, QuestionsAnsweredForTheWholeRunOrCancelled) {
  struct Case {
    const char* name;
    MessageAnswer answer;
    Tree expected;
    size_t questions;
    bool stopped;
  } cases[] = {
      {"yes to all", MessageAnswer::YesToAll, {{"a", "A2"}, {"b", "B2"}, {"c", "C2"}}, 1, false},
      {"no to all", MessageAnswer::NoToAll, {{"a", "A1"}, {"b", "B1"}, {"c", "C1"}}, 1, false},
      {"cancel", MessageAnswer::Cancel, {{"a", "A1"}, {"b", "B1"}, {"c", "C1"}}, 1, true},
      {"yes", MessageAnswer::Yes, {{"a", "A2"}, {"b", "B2"}, {"c", "C2"}}, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct Run : SyncFixture {
      void TestBody() override {}
    } f;
    f.Build({{"a", "A2"}, {"b", "B2"}, {"c", "C2"}}, {{"a", "A1"}, {"b", "B1"}, {"c", "C1"}});
    for (const char* name : {"a", "b", "c"}) {
      SetMtime(f.D(name), 1700000000);
      SetMtime(f.M(name), 1700000100);
    }
    f.Check();
    f.rules.SyncNew = f.rules.SyncWarning = true;
    f.prompter.answers.assign(3, c.answer);
    SyncResult r = f.Sync();
    EXPECT_EQ(f.Mirror(), c.expected);
    EXPECT_EQ(f.prompter.shown.size(), c.questions);
    EXPECT_EQ(r.stopped, c.stopped);
  }
}

TEST_F(SyncFixture, WithOnlyNewerNoNewerTargetIsLeftToAskAbout) {
  Build({{"old", "o2"}, {"new", "n2"}}, {{"old", "o1"}, {"new", "n1"}});
  SetMtime(D("old"), 2000);
  SetMtime(D("new"), 2000);
  SetMtime(M("old"), 1000);
  SetMtime(M("new"), 3000);
  Check();
  rules.SyncNew = rules.SyncOnlyNewer = rules.SyncWarning = true;
  Sync();
  EXPECT_TRUE(prompter.shown.empty());
  EXPECT_EQ(Mirror(), (Tree{{"old", "o2"}, {"new", "n1"}}));
}

TEST_F(SyncFixture, WithoutWarningNothingIsAsked) {
  Build({{"a", "new"}, {"gone", "g"}}, {{"a", "old"}, {"gone", "g"}});
  Check();
  Accept();
  ::unlink(D("gone").c_str());
  t.Write("data/a", "newer");
  Check();
  rules.SyncModified = rules.SyncDelete = true;
  EXPECT_TRUE(Sync().AllDone());
  EXPECT_TRUE(prompter.shown.empty());
  EXPECT_EQ(Mirror(), (Tree{{"a", "newer"}}));
}

TEST_F(SyncFixture, NobodyToAskMeansNo) {
  Build({{"a", "new"}}, {{"a", "old"}});
  SetMtime(D("a"), 1700000000);
  SetMtime(M("a"), 1700000100);
  Check();
  rules.SyncNew = rules.SyncWarning = true;
  SyncEnvironment env = Env();
  env.prompter = nullptr;
  SyncResult r = StartSynchronization(state, rules, {}, env);
  EXPECT_EQ(r.skipped, 1);
  ASSERT_EQ(r.actions.size(), 1u);
  EXPECT_NE(r.actions[0].reason.find("nobody was there to answer"), std::string::npos);
  EXPECT_EQ(Mirror(), (Tree{{"a", "old"}}));
}

TEST_F(SyncFixture, StopDuringThePlanStageCarriesOutNothing) {
  Build({{"a", "1"}, {"b", "2"}});
  Check();
  rules.SyncNew = true;
  progress.on_value = [&](int64_t v) {
    if (v == 1 && progress.tasks.size() == 1) stop.Request();
  };
  SyncResult r = Sync();
  EXPECT_TRUE(r.stopped);
  EXPECT_FALSE(r.completed);
  EXPECT_TRUE(r.actions.empty());
  EXPECT_EQ(Mirror(), Tree());
  EXPECT_EQ(progress.tasks.size(), 1u);
  EXPECT_TRUE(stop.Requested());  // the engine never clears its owner's request
}

// Ctrl+C between a check and its synchronisation: the request is already set when the task starts.
TEST_F(SyncFixture, StopRequestedBeforeTheTaskCopiesAndDeletesNothing) {
  Build({{"a", "1"}, {"b", "2"}}, {{"old", "o"}});
  Check();
  rules.SyncNew = rules.SyncAllNew = true;
  stop.Request();
  SyncResult r = Sync();
  EXPECT_TRUE(r.stopped);
  EXPECT_FALSE(r.completed);
  EXPECT_TRUE(r.actions.empty());
  EXPECT_EQ(Mirror(), (Tree{{"old", "o"}}));
  EXPECT_TRUE(stop.Requested());
}

TEST_F(SyncFixture, StopDuringExecutionFinishesTheCurrentActionOnly) {
  Build({{"a", "1"}, {"b", "2"}, {"c", "3"}});
  Check();
  rules.SyncNew = true;
  progress.on_file = [&](const std::string&) { stop.Request(); };
  SyncResult r = Sync();
  EXPECT_TRUE(r.stopped);
  EXPECT_FALSE(r.completed);
  EXPECT_EQ(r.copied, 1);
  EXPECT_EQ(Mirror().size(), 1u);
  // The status text stays after a stop.
  EXPECT_EQ(status.events, (std::vector<std::string>{"status TXT_SYNCRO1", "status TXT_SYNCRO2"}));
}

// The real file system copies on several threads; the test seam one at a time. Both report the
// same outcomes in the plan's order and leave the same target, old files kept in the versions
// folder included.
TEST_F(SyncFixture, CopiesOnSeveralThreadsDoWhatOneAtATimeDoes) {
  Tree data;
  Tree mirror;
  for (int i = 0; i < 60; ++i) {
    const std::string name = "f" + std::to_string(i % 5) + "/x" + std::to_string(i);
    data[name] = std::string(static_cast<size_t>(i) * 37, static_cast<char>('a' + i % 26));
    if (i % 4 == 0) mirror[name] = "old";
  }
  data["gone"] = data["f3/gone"] = "g";
  mirror["gone"] = mirror["f3/gone"] = "g";
  data["blocked/a"] = data["blocked/b"] = "b";
  mirror["blocked"] = "a file where a folder must go";
  Build(data);
  Check();
  Accept();
  ::unlink(D("gone").c_str());
  ::unlink(D("f3/gone").c_str());
  for (int i = 60; i < 70; ++i) t.Write("data/f" + std::to_string(i % 5) + "/y", "late");
  for (const auto& [name, text] : mirror) t.Write("mirror/" + name, text);
  std::filesystem::copy(t.Path("mirror"), t.Path("mirror2"),
                        std::filesystem::copy_options::recursive);
  Check();
  rules.SyncNew = rules.SyncAllNew = rules.SyncDelete = true;
  rules.Deletion = DeletionMode::Versions;
  const SyncResult parallel = Sync();
  state.record.TargetPath = t.Path("mirror2");
  test::FaultyFileSystem one_at_a_time;
  const SyncResult serial = Sync({}, &one_at_a_time);
  ASSERT_TRUE(parallel.completed);
  ASSERT_TRUE(serial.completed);
  EXPECT_GT(parallel.copied, 50);
  EXPECT_EQ(parallel.failed, 2);  // into "blocked", which is a file
  auto outcomes = [](const SyncResult& r, const std::string& root) {
    std::vector<std::tuple<SyncAction, std::string, SyncOutcome, std::string, bool>> out;
    for (const auto& a : r.actions) {
      out.emplace_back(a.action, a.source, a.outcome, a.target.substr(root.size()),
                       a.reason.empty());
    }
    return out;
  };
  EXPECT_EQ(outcomes(parallel, t.Path("mirror")), outcomes(serial, t.Path("mirror2")));
  // The versions folder is named by the moment its run began.
  auto without_stamp = [](const Tree& tree) {
    Tree out;
    for (const auto& [name, text] : tree) {
      std::string key = name;
      if (key.rfind(kVersionsFolder, 0) == 0) {
        const size_t stamp_end = key.find('/', std::string(kVersionsFolder).size() + 1);
        key = std::string(kVersionsFolder) + key.substr(stamp_end);
      }
      out[key] = text;
    }
    return out;
  };
  EXPECT_EQ(without_stamp(Mirror()), without_stamp(test::ListTree(t.Path("mirror2"))));
  EXPECT_EQ(Mirror().count("f0/x0"), 1u);
}

// Copies wait to be handed to the workers a few at a time; a stop (or the plan's end) still
// carries out and reports every copy that was visited, in the plan's order, wherever in a batch
// or a full window it comes, and nothing after it.
TEST_F(SyncFixture, AStopAmongParallelCopiesReportsExactlyTheVisitedOnesInOrder) {
  Tree data;
  for (int i = 0; i < 150; ++i) data["f" + std::to_string(i % 3) + "/x" + std::to_string(i)] = "x";
  Build(data);
  Check();
  rules.SyncNew = true;
  std::filesystem::create_directory(t.Path("mirror2"));
  auto sources = [](const SyncResult& r) {
    std::vector<std::pair<std::string, SyncOutcome>> out;
    for (const auto& a : r.actions) out.emplace_back(a.source, a.outcome);
    return out;
  };
  for (const int stop_at : {1, 2, 7, 31, 100, 149}) {
    SCOPED_TRACE(stop_at);
    std::filesystem::remove_all(t.Path("mirror"));
    std::filesystem::remove_all(t.Path("mirror2"));
    int seen = 0;
    progress.on_file = [&](const std::string&) {
      if (++seen == stop_at) stop.Request();
    };
    state.record.TargetPath = t.Path("mirror");
    stop.Reset();
    const SyncResult parallel = Sync();
    seen = 0;
    stop.Reset();
    state.record.TargetPath = t.Path("mirror2");
    test::FaultyFileSystem one_at_a_time;
    const SyncResult serial = Sync({}, &one_at_a_time);
    EXPECT_TRUE(parallel.stopped);
    EXPECT_EQ(parallel.copied, stop_at);
    EXPECT_EQ(sources(parallel), sources(serial));
    EXPECT_EQ(Mirror(), test::ListTree(t.Path("mirror2")));
  }
}

TEST_F(SyncFixture, FailuresAreReportedPerFileAndTheRunGoesOn) {
  Build({{"full", "new contents"}, {"ok", "fine"}, {"vanishing", "v"}, {"del-ro", "d"}},
        {{"full", "old contents"}, {"del-ro", "d"}});
  Check();
  Accept();
  ::unlink(D("del-ro").c_str());
  t.Write("data/full", "new contents!");
  t.Write("data/ok", "fine!");
  t.Write("data/vanishing", "vv");
  Check();
  test::FaultyFileSystem fs;
  fs.failing_copies[M("full")] = "No space left on device";
  fs.failing_writes.insert(M("del-ro"));  // read-only: the deletion fails
  fs.vanished.insert(D("vanishing"));
  rules.SyncModified = rules.SyncDelete = true;
  SyncResult r = Sync({}, &fs);
  EXPECT_TRUE(r.completed);
  EXPECT_EQ(r.copied, 1);
  EXPECT_EQ(r.failed, 2);
  EXPECT_EQ(r.skipped, 1);
  std::map<std::string, std::pair<SyncOutcome, std::string>> by_source;
  for (const auto& a : r.actions) by_source[a.source] = {a.outcome, a.reason};
  EXPECT_EQ(by_source[D("full")],
            std::make_pair(SyncOutcome::Failed, std::string("No space left on device")));
  EXPECT_EQ(by_source[D("del-ro")].first, SyncOutcome::Failed);
  EXPECT_EQ(
      by_source[D("vanishing")],
      std::make_pair(SyncOutcome::Skipped, std::string("the source has gone since the check")));
  // The old copy is whole, and no temporary file is left behind.
  EXPECT_EQ(Mirror(), (Tree{{"full", "old contents"}, {"ok", "fine!"}, {"del-ro", "d"}}));
}

// Nothing replaces or deletes a folder standing where a file is to go or to be deleted, and a
// folder's time says nothing about a file: whatever the rules, that one action fails.
TEST(SyncFolderInTheWay, FailsThatFileOnlyWhateverTheRules) {
  struct Case {
    const char* name;
    bool only_newer, warning;
  } cases[] = {
      {"plain", false, false},
      {"only newer", true, false},
      {"only newer, warning", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    struct Run : SyncFixture {
      void TestBody() override {}
    } f;
    f.Build({{"a", "1"}, {"b", "2"}, {"gone", "g"}});
    f.Check();
    f.Accept();
    ::unlink(f.D("gone").c_str());
    f.Check();
    f.t.MakeFolder("mirror/a/inside");
    f.t.MakeFolder("mirror/gone/inside");
    // Newer than the source: compared as if it were the file's, this time would leave "a" alone.
    SetMtime(f.M("a"), 4000000000);
    f.rules.SyncAllNew = f.rules.SyncDelete = true;
    f.rules.SyncOnlyNewer = c.only_newer;
    f.rules.SyncWarning = c.warning;
    SyncResult r = f.Sync();
    using Outcome = std::pair<SyncOutcome, std::string>;
    std::map<std::string, Outcome> by_source;
    for (const auto& a : r.actions) by_source[a.source] = {a.outcome, a.reason};
    EXPECT_EQ(by_source,
              (std::map<std::string, Outcome>{
                  {f.D("a"), {SyncOutcome::Failed, "a folder stands where the file must go"}},
                  {f.D("b"), {SyncOutcome::Copied, ""}},
                  {f.D("gone"),
                   {SyncOutcome::Failed,
                    "a folder stands where the file was, and folders are never deleted"}},
              }));
    EXPECT_TRUE(f.prompter.shown.empty());
    EXPECT_EQ(f.Mirror(), (Tree{{"a/inside/", ""}, {"b", "2"}, {"gone/inside/", ""}}));
  }
}

TEST_F(SyncFixture, SourceLookedAtAgainBeforeTheTargetIsReplaced) {
  Build({{"grown", "1234"}, {"rewritten", "1234"}, {"touched", "1234"}, {"steady", "1234"}},
        {{"grown", "old"}, {"rewritten", "old"}, {"touched", "old"}, {"steady", "old"}});
  for (const char* f : {"grown", "rewritten", "touched", "steady"}) SetMtime(D(f), 1000);
  Check();
  t.Write("data/grown", "12345");
  t.Write("data/rewritten", "abcd");  // same size, other bytes
  SetMtime(D("rewritten"), 2000);
  SetMtime(D("touched"), 2000);  // same bytes, only the time moved
  rules.SyncNew = true;
  SyncResult r = Sync();
  EXPECT_EQ(
      Mirror(),
      (Tree{{"grown", "old"}, {"rewritten", "old"}, {"touched", "1234"}, {"steady", "1234"}}));
  EXPECT_EQ(r.skipped, 2);
  for (const auto& a : r.actions) {
    if (a.outcome == SyncOutcome::Skipped) {
      EXPECT_EQ(a.reason, "the source changed since the check");
    }
  }
}

// A source rewritten after the check within the second its time text names (here its time is set
// back to the very nanosecond) keeps its size and that text; its status change time gives it away,
// and its bytes decide: it is not copied as the file the check saw. Both ways of copying look: the
// checked copy of the host, and one copy at a time through a decorated file system.
TEST(SyncSameSecond, ASourceRewrittenAfterTheCheckWithinItsSecondIsNotCopied) {
  for (bool one_at_a_time : {false, true}) {
    SCOPED_TRACE(one_at_a_time ? "one copy at a time" : "the host's checked copy");
    struct Run : SyncFixture {
      void TestBody() override {}
    } f;
    f.Build({{"rewritten", "1234"}, {"steady", "1234"}}, {{"rewritten", "old"}, {"steady", "old"}});
    SetMtime(f.D("rewritten"), 1000, 500);
    f.Check();
    f.t.Write("data/rewritten", "abcd");
    SetMtime(f.D("rewritten"), 1000, 500);
    f.rules.SyncNew = true;
    test::FaultyFileSystem faulty;
    const SyncResult r = f.Sync({}, one_at_a_time ? &faulty : nullptr);
    EXPECT_EQ(f.Mirror(), (Tree{{"rewritten", "old"}, {"steady", "1234"}}));
    ASSERT_EQ(r.skipped, 1);
    for (const auto& a : r.actions) {
      if (a.outcome == SyncOutcome::Skipped) {
        EXPECT_EQ(a.source, f.D("rewritten"));
        EXPECT_EQ(a.reason, "the source changed since the check");
      }
    }
  }
}

TEST_F(SyncFixture, DeletionSkippedWhenTheSourceCameBack) {
  Build({{"back", "b"}, {"gone", "g"}}, {{"back", "b"}, {"gone", "g"}});
  Check();
  Accept();
  ::unlink(D("back").c_str());
  ::unlink(D("gone").c_str());
  Check();
  t.Write("data/back", "b again");
  rules.SyncDelete = true;
  SyncResult r = Sync();
  EXPECT_EQ(Mirror(), (Tree{{"back", "b"}}));
  EXPECT_EQ(r.deleted, 1);
  EXPECT_EQ(r.skipped, 1);
}

TEST_F(SyncFixture, DeletingAMissingTargetDoesNothingAndAsksNothing) {
  Build({{"gone", "g"}});
  Check();
  Accept();
  ::unlink(D("gone").c_str());
  Check();
  rules.SyncDelete = rules.SyncWarning = true;
  SyncResult r = Sync();
  EXPECT_TRUE(r.AllDone());
  EXPECT_EQ(r.up_to_date, 1);
  EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(SyncFixture, EqualOrNestedFoldersAreRefusedBeforeAnyAction) {
  Build({{"a", "1"}, {"inner/b", "2"}});
  ASSERT_EQ(::symlink(D("inner").c_str(), t.Path("link-inside").c_str()), 0);
  Check();
  rules.SyncNew = true;
  const Tree before = Data();
  for (const std::string& target :
       {D(""), D("inner"), D("inner/"), t.Path("link-inside"), t.root(), t.Path("link-inside/x")}) {
    SCOPED_TRACE(target);
    prompter.shown.clear();
    state.record.TargetPath = target;
    SyncResult r = Sync();
    ASSERT_TRUE(r.problem);
    EXPECT_EQ(ProblemText(*r.problem).rfind(kSyncRefusedMessage, 0), 0u);
    EXPECT_FALSE(r.completed);
    EXPECT_TRUE(r.actions.empty());
    EXPECT_TRUE(prompter.shown.empty());  // the caller shows the refusal
    EXPECT_EQ(Data(), before);
  }
  // The executor refuses such a plan on its own too.
  state.record.TargetPath = D("inner");
  auto plan = BuildSyncPlan(state, rules);
  ASSERT_TRUE(plan);
  SyncResult direct = SyncExecutor(*plan, rules, Env());
  EXPECT_TRUE(direct.problem);
  EXPECT_EQ(Data(), before);
}

TEST_F(SyncFixture, NothingOutsideTheTwoFoldersIsTouched) {
  Build({}, {});
  t.Write("victim.txt", "precious");
  t.Write("data-old/x.txt", "other folder");
  // Records a damaged project file could hold.
  state.WorkingFromCheck = true;
  for (const std::string& path : {D("../victim.txt"), t.Path("data-old/x.txt")}) {
    FileClass* f = state.WorkingFiles.Edit().Add(path, 8, "0", "", false);
    f->Tag = FileStatus::Deleted;
    state.BaselineFiles.Edit().Add(path, 8, "0", "", false);
  }
  state.WorkingFiles.Edit().Add(D("keep"), 1, "0", "", false)->DoExist = true;
  rules.SyncDelete = true;
  SyncResult r = Sync();
  EXPECT_EQ(r.skipped, 2);
  for (const auto& a : r.actions) EXPECT_EQ(a.reason.rfind("outside the folders", 0), 0u);
  EXPECT_EQ(t.Read("victim.txt"), "precious");
  EXPECT_EQ(t.Read("data-old/x.txt"), "other folder");

  // A plan handed over with a target outside is checked again where it is carried out.
  SyncCollection plan;
  plan.SourceRoot = t.Path("data");
  plan.TargetRoot = t.Path("mirror");
  SyncClass* bad = plan.Add(D("a"), SyncAction::Delete);
  plan.SetTarget(*bad, t.root() + "/", t.Path("victim.txt"));
  SyncResult direct = SyncExecutor(plan, rules, Env());
  ASSERT_EQ(direct.actions.size(), 1u);
  EXPECT_EQ(direct.actions[0].outcome, SyncOutcome::Skipped);
  EXPECT_EQ(t.Read("victim.txt"), "precious");
}

TEST_F(SyncFixture, ALinkInsideTheTargetFolderIsNotFollowed) {
  Build({{"sub/a", "new"}, {"sub/gone", "g"}});
  t.Write("elsewhere/a", "outside");
  t.Write("elsewhere/gone", "outside too");
  ASSERT_EQ(::symlink(t.Path("elsewhere").c_str(), M("sub").c_str()), 0);
  Check();
  Accept();
  ::unlink(D("sub/gone").c_str());
  t.Write("data/sub/a", "newer");
  Check();
  rules.SyncModified = rules.SyncDelete = true;
  SyncResult r = Sync();
  EXPECT_EQ(r.failed, 2);
  for (const auto& a : r.actions) EXPECT_NE(a.reason.find("link"), std::string::npos) << a.reason;
  EXPECT_EQ(test::ListTree(t.Path("elsewhere")), (Tree{{"a", "outside"}, {"gone", "outside too"}}));
}

// Every case runs with the kernel's one-call lookup below a folder and with the level-by-level one.
class SyncSwapTest : public SyncFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { UseStepwiseResolution(GetParam()); }
  void TearDown() override { UseStepwiseResolution(false); }

  // What a script (or someone else) can do between two operations of a run: move a folder away
  // and put a link to another one in its place.
  static void SwapForLink(const std::string& folder, const std::string& moved,
                          const std::string& elsewhere) {
    ASSERT_EQ(::rename(folder.c_str(), moved.c_str()), 0);
    ASSERT_EQ(::symlink(elsewhere.c_str(), folder.c_str()), 0);
  }
};

INSTANTIATE_TEST_SUITE_P(Resolution, SyncSwapTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Stepwise" : "Kernel"; });

TEST_P(SyncSwapTest, ATargetFolderSwappedForALinkDuringTheRunTakesNoActionElsewhere) {
  Build({{"top", "t"}, {"sub/a", "a"}, {"sub/b", "b"}, {"sub/c", "c"}, {"sub/gone", "g"}},
        {{"top-gone", "x"}, {"sub/gone", "g"}});
  t.Write("data/top-gone", "x");
  t.Write("elsewhere/a", "theirs");
  t.Write("elsewhere/gone", "theirs too");
  Check();
  Accept();
  ::unlink(D("top-gone").c_str());
  ::unlink(D("sub/gone").c_str());
  Check();
  rules.SyncAllNew = rules.SyncDelete = true;
  test::FaultyFileSystem fs;
  // After the first copy or deletion in "sub" is done, before the second.
  int acted_in_sub = 0;
  fs.before_operation = [&](std::string_view operation, const std::string& path) {
    if ((operation == "copy" || operation == "remove") && path.rfind(M("sub/"), 0) == 0 &&
        ++acted_in_sub == 2) {
      SwapForLink(M("sub"), t.Path("moved"), t.Path("elsewhere"));
    }
  };
  SyncResult r = Sync({}, &fs);
  // The swap happened; the later actions there may still reach the disk's refusal.
  ASSERT_GE(acted_in_sub, 2);

  EXPECT_TRUE(r.completed);
  EXPECT_EQ(test::ListTree(t.Path("elsewhere")), (Tree{{"a", "theirs"}, {"gone", "theirs too"}}));
  EXPECT_EQ(Mirror(), (Tree{{"top", "t"}, {"sub", "-> " + t.Path("elsewhere")}}));
  // The one action in the folder before the swap went where the folder went; the rest failed.
  Tree moved = {{"gone", "g"}};
  for (const auto& a : r.actions) {
    const bool in_sub = a.target.rfind(M("sub/"), 0) == 0;
    const std::string name = in_sub ? a.target.substr(M("sub/").size()) : std::string();
    if (a.outcome == SyncOutcome::Copied && in_sub) moved[name] = name;
    if (a.outcome == SyncOutcome::Deleted && in_sub) moved.erase(name);
    if (a.outcome == SyncOutcome::Failed) {
      EXPECT_TRUE(in_sub) << a.target;
      EXPECT_FALSE(a.reason.empty());
    }
  }
  EXPECT_EQ(test::ListTree(t.Path("moved")), moved);
  EXPECT_EQ(r.failed, 3);
  EXPECT_EQ(r.copied + r.deleted, 3);
}

// On the real file system copies run on several threads, each target folder opened once for the
// run: a folder swapped for a link meanwhile still takes nothing through the link, and a copy
// either lands in the folder it was made for (wherever that went) or fails.
TEST_P(SyncSwapTest, ATargetFolderSwappedDuringParallelCopiesTakesNothingThroughTheLink) {
  Tree data = {{"top", "t"}};
  for (int i = 0; i < 40; ++i) data["sub/f" + std::to_string(i)] = std::to_string(i);
  Build(data);
  t.MakeFolder("mirror/sub");
  t.Write("elsewhere/f1", "theirs");
  Check();
  rules.SyncNew = true;
  bool swapped = false;
  progress.on_file = [&](const std::string& line) {
    if (!swapped && line.find(D("sub/f3")) != std::string::npos) {
      swapped = true;
      SwapForLink(M("sub"), t.Path("moved"), t.Path("elsewhere"));
    }
  };
  SyncResult r = Sync();
  ASSERT_TRUE(swapped);
  EXPECT_TRUE(r.completed);
  EXPECT_EQ(test::ListTree(t.Path("elsewhere")), (Tree{{"f1", "theirs"}}));
  EXPECT_EQ(Mirror(), (Tree{{"top", "t"}, {"sub", "-> " + t.Path("elsewhere")}}));
  const Tree moved = test::ListTree(t.Path("moved"));
  int copied_in_sub = 0;
  for (const auto& a : r.actions) {
    if (a.target == M("top")) {
      EXPECT_EQ(a.outcome, SyncOutcome::Copied);
      continue;
    }
    const std::string name = a.target.substr(M("sub/").size());
    if (a.outcome == SyncOutcome::Copied) {
      ++copied_in_sub;
      EXPECT_EQ(moved.count(name), 1u) << name;
    } else {
      EXPECT_EQ(a.outcome, SyncOutcome::Failed) << name;
      EXPECT_EQ(moved.count(name), 0u) << name;
    }
  }
  EXPECT_EQ(static_cast<size_t>(copied_in_sub), moved.size());
  EXPECT_EQ(r.actions.size(), data.size());
}

TEST_P(SyncSwapTest, AWatchedFolderSwappedForALinkDuringTheRunLeaksNothingIntoTheTarget) {
  Build({{"top", "t"}, {"sub/a", "a"}, {"sub/b", "b"}, {"sub/c", "c"}, {"sub/gone", "g"}},
        {{"sub/gone", "g"}});
  // Files of the same names, sizes and times outside: only their bytes tell them apart.
  const Tree outside = {{"a", "A"}, {"b", "B"}, {"c", "C"}};
  for (const auto& [name, text] : outside) {
    t.Write("outside/" + name, text);
    SetMtime(t.Path("outside/" + name), 1700000000);
    SetMtime(D("sub/" + name), 1700000000);
  }
  Check();
  Accept();
  ::unlink(D("sub/gone").c_str());
  Check();
  rules.SyncNew = rules.SyncModified = rules.SyncAllNew = rules.SyncDelete = true;
  test::FaultyFileSystem fs;
  // Before the first look at the second file of "sub".
  std::set<std::string> looked_at;
  fs.before_operation = [&](std::string_view, const std::string& path) {
    if (path.rfind(D("sub/"), 0) == 0 && looked_at.insert(path).second && looked_at.size() == 2) {
      SwapForLink(D("sub"), t.Path("moved"), t.Path("outside"));
    }
  };
  SyncResult r = Sync({}, &fs);
  ASSERT_GE(looked_at.size(), 2u);

  EXPECT_TRUE(r.completed);
  EXPECT_EQ(test::ListTree(t.Path("outside")), outside);
  for (const auto& [name, text] : Mirror()) {
    EXPECT_TRUE(text != "A" && text != "B" && text != "C") << name << " came from outside";
  }
  EXPECT_EQ(t.Read("mirror/top"), "t");
  int refused = 0;
  for (const auto& a : r.actions) {
    if (a.outcome == SyncOutcome::Copied || a.outcome == SyncOutcome::Deleted) continue;
    ++refused;
    EXPECT_EQ(a.source.rfind(D("sub/"), 0), 0u) << a.source;
    // A copy failed; the deletion is refused, as a source that cannot be looked at may be back.
    EXPECT_EQ(a.outcome, IsCopy(a.action) ? SyncOutcome::Failed : SyncOutcome::Skipped);
    EXPECT_NE(a.reason.find("link"), std::string::npos) << a.reason;
  }
  EXPECT_EQ(refused, 3);
}

// Only "does not exist" stands for a missing file. A lookup refused for another reason says
// nothing about it: not a source that has gone, not a target already deleted.
TEST_F(SyncFixture, ALookupRefusedForAnotherReasonIsNotAMissingFile) {
  const Tree mirror = {{"edit", "e1"}, {"gone", "g"}, {"locked", "l"}};
  Build(mirror, mirror);
  Check();
  Accept();
  t.Write("data/edit", "e22");
  ::unlink(D("gone").c_str());
  ::unlink(D("locked").c_str());
  Check();
  test::FaultyFileSystem fs;
  fs.unreachable = {D("edit"), D("gone"), M("locked")};
  rules.SyncModified = rules.SyncDelete = true;
  SyncResult r = Sync({}, &fs);
  using Outcome = std::pair<SyncOutcome, std::string>;
  std::map<std::string, Outcome> by_source;
  for (const auto& a : r.actions) by_source[a.source] = {a.outcome, a.reason};
  EXPECT_EQ(by_source, (std::map<std::string, Outcome>{
                           {D("edit"), {SyncOutcome::Failed, "the source: Permission denied"}},
                           {D("gone"),
                            {SyncOutcome::Skipped,
                             "not deleted: the source could not be looked at (Permission denied)"}},
                           {D("locked"), {SyncOutcome::Failed, "Permission denied"}},
                       }));
  EXPECT_EQ(Mirror(), mirror);
}

// A folder that cannot be opened (or, for the target, created) is one problem for the whole run,
// never a failure per file.
TEST_F(SyncFixture, AFolderThatCannotBeOpenedRefusesTheWholeRun) {
  Build({{"a", "1"}, {"b", "2"}});
  Check();
  rules.SyncNew = true;
  const std::string data = t.Path("data");
  const std::string mirror = t.Path("mirror");
  struct Case {
    const char* name;
    std::function<void(test::FaultyFileSystem&)> fault;
    std::string refusal;
  } cases[] = {
      {"watched folder unreachable",
       [&](test::FaultyFileSystem& fs) { fs.unreachable.insert(data); },
       "the watched folder " + data + " could not be opened (Permission denied)"},
      {"target folder unreachable",
       [&](test::FaultyFileSystem& fs) { fs.unreachable.insert(mirror); },
       "the target folder " + mirror + " could not be opened (Permission denied)"},
      {"target folder takes no new file",
       [&](test::FaultyFileSystem& fs) { fs.failing_writes.insert(mirror); },
       "the target folder " + mirror + " takes no new file (Read-only file system)"},
      // A bind mount of the watched folder as the target: two names, one folder.
      {"target folder is the watched folder under another name",
       [&](test::FaultyFileSystem& fs) { fs.aliases[mirror] = data; },
       "the target folder " + mirror + " and the watched folder " + data +
           " are the same folder or one lies inside the other (" + mirror +
           " is a folder of the watched tree under another name)"},
      {"target folder cannot be created",
       [&](test::FaultyFileSystem& fs) {
         ::rmdir(mirror.c_str());
         fs.failing_writes.insert(mirror);
       },
       "the target folder " + mirror + " could not be created (" + mirror +
           ": injected write failure)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::FaultyFileSystem fs;
    c.fault(fs);
    status.events.clear();
    SyncResult r = Sync({}, &fs);
    ASSERT_TRUE(r.problem);
    EXPECT_EQ(ProblemText(*r.problem), kSyncRefusedMessage + c.refusal + ".");
    EXPECT_TRUE(r.actions.empty());
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(status.events, (std::vector<std::string>{"status TXT_SYNCRO1"}));
    EXPECT_EQ(Mirror(), Tree());
  }
}

TEST_F(SyncFixture, ATargetFolderThatCannotBeCreatedRefusesTheRunOnce) {
  if (!test::FilePermissionsAreEnforced()) {
    GTEST_SKIP() << "this process is not held to file permissions";
  }
  Build({{"a", "1"}, {"b", "2"}});
  t.MakeFolder("locked");
  ASSERT_EQ(::chmod(t.Path("locked").c_str(), 0500), 0);
  const std::string target = t.Path("locked/mirror");
  state.record.TargetPath = target;
  Check();
  rules.SyncNew = true;
  SyncResult r = Sync();
  ::chmod(t.Path("locked").c_str(), 0700);
  ASSERT_TRUE(r.problem);
  EXPECT_EQ(ProblemText(*r.problem), std::string(kSyncRefusedMessage) + "the target folder " +
                                         target + " could not be created (" + target +
                                         ": Permission denied).");
  EXPECT_TRUE(r.actions.empty());
  EXPECT_EQ(test::ListTree(t.Path("locked")), Tree());
}

TEST_F(SyncFixture, TheTargetRootMayItselfBeALink) {
  Build({{"a", "1"}});
  t.MakeFolder("real-mirror");
  ::rmdir(t.Path("mirror").c_str());
  ASSERT_EQ(::symlink(t.Path("real-mirror").c_str(), t.Path("mirror").c_str()), 0);
  Check();
  rules.SyncNew = true;
  EXPECT_TRUE(Sync().AllDone());
  EXPECT_EQ(test::ListTree(t.Path("real-mirror")), (Tree{{"a", "1"}}));
}

TEST_F(SyncFixture, NoDeletionsFromAnIncompleteCheck) {
  Build({{"gone", "g"}}, {{"gone", "g"}});
  Check();
  Accept();
  ::unlink(D("gone").c_str());
  t.Write("data/a", "1");
  Check();
  rules.SyncNew = rules.SyncDelete = true;
  SyncResult r = Sync({.check_completed = false});
  EXPECT_EQ(Mirror(), (Tree{{"a", "1"}, {"gone", "g"}}));
  EXPECT_EQ(r.skipped, 1);
  EXPECT_NE(r.deletions_withheld.find(kIncompleteCheckCause), std::string::npos);
}

TEST_F(SyncFixture, UnattendedRunDoesNotEmptyTheTargetWhenTheFolderLooksEmpty) {
  Build({{"a", "1"}, {"sub/b", "2"}}, {{"a", "1"}, {"sub/b", "2"}});
  Check();
  Accept();
  ::unlink(D("a").c_str());
  ::unlink(D("sub/b").c_str());
  Check();
  rules.SyncDelete = true;
  SyncResult unattended = Sync({.unattended = true});
  EXPECT_EQ(Mirror(), (Tree{{"a", "1"}, {"sub/b", "2"}}));
  EXPECT_EQ(unattended.skipped, 2);
  EXPECT_NE(unattended.deletions_withheld.find(kEmptySourceCause), std::string::npos);

  SyncResult attended = Sync({.unattended = false});
  EXPECT_EQ(attended.deleted, 2);
  EXPECT_EQ(Mirror(), (Tree{{"sub/", ""}}));
}

// The plan shown beforehand is exactly what the run does.
TEST_F(SyncFixture, DryRunEqualsTheRealRun) {
  Build({{"same", "s"}, {"edit", "e"}, {"gone", "g"}, {"sub/deeper/x", "x"}},
        {{"same", "s"}, {"edit", "e"}, {"gone", "g"}});
  Check();
  Accept();
  t.Write("data/edit", "e2");
  t.Write("data/new", "n");
  ::unlink(D("gone").c_str());
  Check();
  rules.SyncNew = rules.SyncModified = rules.SyncDelete = rules.SyncAllNew = true;
  const Tree mirror_before = Mirror();
  auto plan = BuildSyncPlan(state, rules);
  ASSERT_TRUE(plan);
  EXPECT_EQ(Mirror(), mirror_before);  // planning touches nothing
  using Step = std::tuple<SyncAction, std::string, std::string>;
  std::vector<Step> planned;
  for (const auto& item : *plan)
    planned.emplace_back(item->Action(), item->FileName(), item->TargetFile());
  SyncResult r = Sync();
  std::vector<Step> done;
  for (const auto& a : r.actions) done.emplace_back(a.action, a.source, a.target);
  EXPECT_EQ(done, planned);
  EXPECT_EQ(planned.size(), 5u);
  EXPECT_TRUE(r.AllDone());
  EXPECT_EQ(Mirror(), Data());
}

TEST_F(SyncFixture, StartSyncValidatesTheTargetFolder) {
  Build({{"a", "1"}});
  Check();
  rules.SyncNew = true;
  for (const char* target : {"", "relative/path", "/x/../y"}) {
    state.record.TargetPath = target;
    SyncResult r = StartSync(state, rules, {}, Env());
    ASSERT_TRUE(r.problem) << target;
    EXPECT_EQ(ProblemText(*r.problem),
              "The extraction path is not valid. Synchronization has been cancelled.");
    EXPECT_TRUE(r.actions.empty());
  }
  EXPECT_TRUE(status.events.empty());
  EXPECT_TRUE(prompter.shown.empty());
  state.record.TargetPath = t.Path("mirror");
  EXPECT_TRUE(StartSync(state, rules, {}, Env()).AllDone());
  EXPECT_EQ(Mirror(), (Tree{{"a", "1"}}));
}

TEST_F(SyncFixture, CheckPreconditionsNameTheFolderOrTheTypes) {
  Build({{"a.txt", "1"}});
  struct Case {
    std::string path;
    bool all_files;
    std::string types;
    const char* key;  // nullptr: the check may start
  } cases[] = {
      {t.Path("missing"), true, "", "TXT_FOLDER_NOT_EXIST"},
      {"", true, "", "TXT_FOLDER_NOT_EXIST"},
      {t.Path("data/a.txt"), true, "", "TXT_FOLDER_NOT_EXIST"},  // a file is no folder
      {t.Path("data"), false, "", "TXT_FILETYPE_NOT_EXIST"},
      {t.Path("data"), false, "TXT", nullptr},
      {t.Path("data"), true, "", nullptr},
  };
  for (const auto& c : cases) {
    ProjectDefinition record;
    record.Path = c.path;
    record.AllFiles = c.all_files;
    record.FileTypes = c.types;
    auto problem = CheckPreconditions(RealFileSystem(), record);
    if (c.key) {
      ASSERT_TRUE(problem) << c.path;
      EXPECT_EQ(problem->key, c.key) << c.path;
    } else {
      EXPECT_FALSE(problem) << c.path;
    }
  }
}

// "Copy non-existing files" copies what the target lacks: a second run copies nothing, and a copy
// removed from the mirror or altered there is made again.
TEST_F(SyncFixture, CopyAllCopiesOnlyWhatTheTargetLacks) {
  Build({{"a", "1"}, {"b", "22"}, {"c", "333"}});
  Check();
  Accept();
  Check();
  rules.SyncAllNew = true;
  SyncResult first = Sync();
  EXPECT_EQ(first.copied, 3);
  SyncResult second = Sync();
  EXPECT_EQ(second.copied, 0);
  EXPECT_EQ(second.up_to_date, 3);
  EXPECT_TRUE(second.AllDone());

  ::unlink(M("a").c_str());
  t.Write("mirror/b", "xx");  // same size, another time
  SetMtime(M("b"), 1500000000);
  SyncResult third = Sync();
  EXPECT_EQ(third.copied, 2);
  EXPECT_EQ(third.up_to_date, 1);
  EXPECT_EQ(Mirror(), Data());
}

// A file moved in the watched folder is renamed in the target; a new file that only claims the
// size and CRC of a deleted one (a forged twin) is copied, and the old copy deleted.
TEST_F(SyncFixture, MovesRenameTheTargetCopyOnlyWhenTheBytesAgree) {
  for (bool forged : {false, true}) {
    SCOPED_TRACE(forged ? "forged twin" : "real move");
    struct Run : SyncFixture {
      void TestBody() override {}
    } f;
    f.Build({{"old/name.bin", "payload-1"}, {"keep", "k"}});
    f.Check();
    f.rules.SyncNew = f.rules.SyncDelete = true;
    f.rules.Deletion = DeletionMode::Permanent;
    ASSERT_EQ(f.Sync().copied, 2);
    f.Accept();
    struct stat before;
    ASSERT_EQ(::stat(f.M("old/name.bin").c_str(), &before), 0);

    f.t.MakeFolder("data/new");
    if (forged) {
      f.t.Write("data/new/other.bin", "payload-2");  // same size, other bytes
    } else {
      ASSERT_EQ(::rename(f.D("old/name.bin").c_str(), f.D("new/other.bin").c_str()), 0);
    }
    if (forged) ::unlink(f.D("old/name.bin").c_str());
    f.Check();
    if (forged) {
      // The check's CRC of the new file is made to equal the deleted one's.
      f.state.WorkingFiles.Edit().Item(f.D("new/other.bin"))->CRC =
          f.state.WorkingFiles.Item(f.D("old/name.bin"))->CRC;
    }
    auto plan = BuildSyncPlan(f.state, f.rules);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->Count(), 1u);
    EXPECT_EQ(plan->Item(1)->Action(), SyncAction::Move);
    EXPECT_EQ(plan->Item(1)->MovedFrom(), f.D("old/name.bin"));

    SyncResult r = f.Sync();
    EXPECT_TRUE(r.AllDone());
    // Folders are never deleted: the emptied one stays, as it does in the watched folder.
    EXPECT_EQ(
        f.Mirror(),
        (Tree{{"keep", "k"}, {"old/", ""}, {"new/other.bin", forged ? "payload-2" : "payload-1"}}));
    struct stat after;
    ASSERT_EQ(::stat(f.M("new/other.bin").c_str(), &after), 0);
    if (forged) {
      EXPECT_EQ(r.moved, 0);
      EXPECT_EQ(r.copied, 1);
      EXPECT_EQ(r.deleted, 1);
    } else {
      EXPECT_EQ(r.moved, 1);
      EXPECT_EQ(r.copied, 0);
      EXPECT_EQ(after.st_ino, before.st_ino);  // renamed, not copied
      ASSERT_EQ(r.actions.size(), 1u);
      EXPECT_EQ(r.actions[0].moved_from, f.M("old/name.bin"));
    }
  }
}

// With "display a dialog box" on, a move that falls back to a copy and a delete asks about the old
// target copy only when it was written after the old file was last seen, as a deletion does.
TEST_F(SyncFixture, AMoveThatFallsBackAsksOnlyAboutAnOldCopyWrittenSince) {
  for (bool written : {false, true}) {
    SCOPED_TRACE(written ? "old copy written since" : "old copy untouched");
    struct Run : SyncFixture {
      void TestBody() override {}
    } f;
    f.Build({{"old/name.bin", "payload-1"}});
    f.Check();
    f.rules.SyncNew = f.rules.SyncDelete = true;
    f.rules.Deletion = DeletionMode::Permanent;
    ASSERT_EQ(f.Sync().copied, 1);
    f.Accept();
    if (written) {
      f.t.Write("mirror/old/name.bin", "payload-9");
      SetMtime(f.M("old/name.bin"), 4102444800);  // 2100
    }
    // Renamed, with an older file already at the new name: the move falls back.
    ASSERT_EQ(::rename(f.D("old/name.bin").c_str(), f.D("new.bin").c_str()), 0);
    f.t.Write("mirror/new.bin", "stale-one");
    SetMtime(f.M("new.bin"), 946684800);  // 2000
    f.Check();
    f.rules.SyncWarning = true;
    SyncResult r = f.Sync();
    EXPECT_EQ(r.copied, 1);
    EXPECT_EQ(r.deleted, 1);
    EXPECT_EQ(f.prompter.shown.size(), written ? 1u : 0u);
    EXPECT_EQ(f.Mirror(), (Tree{{"old/", ""}, {"new.bin", "payload-1"}}));
  }
}

// Moves pair one to one, only with copying and deleting both ruled in, never for empty files.
TEST(BuildSyncPlanMoves, PairingRules) {
  ProjectState s{PathKeyPolicy(CaseRule::Sensitive)};
  s.record.Path = "/d";
  s.record.TargetPath = "/m";
  s.WorkingFromCheck = true;
  auto add = [&s](const std::string& name, FileStatus status, int64_t size, const char* crc) {
    FileClass* f = s.WorkingFiles.Edit().Add(name, size, crc, "2024-01-01 00:00:00", false);
    f->Tag = status;
    f->DoExist = status != FileStatus::Deleted;
  };
  add("/d/gone1", FileStatus::Deleted, 5, "AA");
  add("/d/gone2", FileStatus::Deleted, 5, "AA");
  add("/d/empty-gone", FileStatus::Deleted, 0, "0");
  add("/d/new1", FileStatus::New, 5, "AA");
  add("/d/new2", FileStatus::New, 5, "AA");
  add("/d/new3", FileStatus::New, 5, "AA");
  add("/d/empty-new", FileStatus::New, 0, "0");
  add("/d/other", FileStatus::New, 5, "BB");
  SyncRules rules;
  rules.SyncNew = rules.SyncDelete = true;
  auto plan = BuildSyncPlan(s, rules, {.style = PathStyle::Posix});
  ASSERT_TRUE(plan);
  std::vector<std::string> got;
  for (const auto& item : *plan) {
    got.push_back(std::string(SyncActionWord(item->Action())) + " " + item->FileName() +
                  (item->MovedFrom().empty() ? "" : " from " + item->MovedFrom()));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"delete /d/empty-gone", "move /d/new1 from /d/gone1",
                                           "move /d/new2 from /d/gone2", "copy /d/new3",
                                           "copy /d/empty-new", "copy /d/other"}));
  // Without deletions there is nothing to move from.
  rules.SyncDelete = false;
  plan = BuildSyncPlan(s, rules, {.style = PathStyle::Posix});
  for (const auto& item : *plan) EXPECT_EQ(item->Action(), SyncAction::Copy);
  // Deletions withheld: no move either.
  rules.SyncDelete = true;
  plan = BuildSyncPlan(s, rules, {.check_completed = false, .style = PathStyle::Posix});
  for (const auto& item : *plan) EXPECT_NE(item->Action(), SyncAction::Move);
}

// A run that would delete most of the target's files from the project: asked by hand, withheld
// when nobody can be asked, allowed by a limit that covers it.
TEST_F(SyncFixture, MassDeletionGuard) {
  Tree files;
  for (int i = 0; i < 20; ++i) files["f" + std::to_string(i)] = "x" + std::to_string(i);
  struct Case {
    const char* name;
    MassDeletePolicy policy;
    std::optional<size_t> limit;
    std::optional<MessageAnswer> answer;  // the question is expected
    size_t deleted;
  } cases[] = {
      {"asked, yes", MassDeletePolicy::Ask, std::nullopt, MessageAnswer::Yes, 15},
      {"asked, no", MassDeletePolicy::Ask, std::nullopt, MessageAnswer::No, 0},
      {"unattended", MassDeletePolicy::Withhold, std::nullopt, std::nullopt, 0},
      {"allowed", MassDeletePolicy::Allow, std::nullopt, std::nullopt, 15},
      {"limit above", MassDeletePolicy::Withhold, 15, std::nullopt, 15},
      {"limit below", MassDeletePolicy::Withhold, 14, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct Run : SyncFixture {
      void TestBody() override {}
    } f;
    f.Build(files, files);
    f.Check();
    f.Accept();
    for (int i = 0; i < 15; ++i) ::unlink(f.D("f" + std::to_string(i)).c_str());
    f.Check();
    f.rules.SyncDelete = true;
    f.rules.Deletion = DeletionMode::Permanent;
    if (c.answer) f.prompter.answers.push_back(*c.answer);
    SyncPlanOptions options;
    options.mass_delete = c.policy;
    options.max_deletions = c.limit;
    SyncResult r = f.Sync(options);
    EXPECT_EQ(static_cast<size_t>(r.deleted), c.deleted);
    EXPECT_EQ(f.Mirror().size(), 20 - c.deleted);
    ASSERT_EQ(f.prompter.shown.size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_NE(f.prompter.shown[0].prompt.find(" 15 of the 20 files"), std::string::npos)
          << f.prompter.shown[0].prompt;
    }
    if (c.deleted == 0) {
      EXPECT_NE(r.deletions_withheld.find("15 of the 20"), std::string::npos);
    }
  }
  // A handful is never guarded, whatever share it is.
  Build({{"a", "1"}, {"b", "2"}}, {{"a", "1"}, {"b", "2"}});
  Check();
  Accept();
  ::unlink(D("a").c_str());
  ::unlink(D("b").c_str());
  Check();
  rules.SyncDelete = true;
  rules.Deletion = DeletionMode::Permanent;
  SyncPlanOptions unattended;
  unattended.mass_delete = MassDeletePolicy::Withhold;
  EXPECT_EQ(Sync(unattended).deleted, 2);
}

// A copy that failed is kept with the project and made by the next run, even after the check
// was accepted and no rule would copy the file any more; a file that changed again is not.
TEST_F(SyncFixture, FailedActionsAreRetriedUntilTheySucceed) {
  Build({{"a", "1"}, {"b", "2"}, {"c", "3"}});
  Check();
  rules.SyncNew = true;
  test::FaultyFileSystem faulty;
  faulty.failing_copies[M("a")] = "No space left on device";
  faulty.failing_copies[M("c")] = "No space left on device";
  SyncResult failed = Sync({}, &faulty);
  EXPECT_EQ(failed.failed, 2);
  state.record.PendingSync = UpdatePendingSync(state, failed);
  ASSERT_EQ(state.record.PendingSync.size(), 2u);
  for (const PendingSyncAction& p : state.record.PendingSync) {
    EXPECT_TRUE(p.file == D("a") || p.file == D("c")) << p.file;
    EXPECT_FALSE(p.deletion);
    EXPECT_EQ(p.size, 1);
  }

  // Accepted: a, b and c are unchanged now, so the rules alone would copy nothing.
  Accept();
  t.Write("data/c", "changed again");
  Check();
  auto plan = BuildSyncPlan(state, rules);
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->Count(), 1u);
  EXPECT_EQ(plan->Item(1)->FileName(), D("a"));
  SyncResult retried = Sync();
  EXPECT_EQ(retried.copied, 1);
  EXPECT_EQ(Mirror(), (Tree{{"a", "1"}, {"b", "2"}}));
  EXPECT_TRUE(UpdatePendingSync(state, retried).empty());
}

TEST_F(SyncFixture, AFailedDeletionIsRetriedAfterTheFileLeftTheList) {
  Build({{"a", "1"}, {"gone", "2"}}, {{"a", "1"}, {"gone", "2"}});
  Check();
  Accept();
  ::unlink(D("gone").c_str());
  Check();
  rules.SyncDelete = true;
  rules.Deletion = DeletionMode::Permanent;
  test::FaultyFileSystem faulty;
  faulty.failing_writes.insert(M("gone"));
  SyncResult failed = Sync({}, &faulty);
  EXPECT_EQ(failed.failed, 1);
  state.record.PendingSync = UpdatePendingSync(state, failed);
  ASSERT_EQ(state.record.PendingSync.size(), 1u);
  EXPECT_TRUE(state.record.PendingSync[0].deletion);
  Accept();  // "gone" leaves the list
  Check();
  SyncResult retried = Sync();
  EXPECT_EQ(retried.deleted, 1);
  EXPECT_EQ(Mirror(), (Tree{{"a", "1"}}));
  EXPECT_TRUE(UpdatePendingSync(state, retried).empty());
}

// A move that fails as a whole (a file stands where its new folder must go) waits as its parts:
// once the check is accepted and the obstacle gone, the next run copies the file under its new
// name and deletes the old copy, and nothing waits any more.
TEST_F(SyncFixture, AFailedMoveIsRetriedAsACopyAndADeletion) {
  Build({{"old/name.bin", "payload-1"}});
  Check();
  rules.SyncNew = rules.SyncDelete = true;
  rules.Deletion = DeletionMode::Permanent;
  ASSERT_EQ(Sync().copied, 1);
  Accept();
  t.MakeFolder("data/new");
  ASSERT_EQ(::rename(D("old/name.bin").c_str(), D("new/name.bin").c_str()), 0);
  t.Write("mirror/new", "in the way");
  Check();
  SyncResult failed = Sync();
  ASSERT_EQ(failed.failed, 1);
  EXPECT_EQ(failed.actions[0].action, SyncAction::Move);
  state.record.PendingSync = UpdatePendingSync(state, failed);
  const std::string crc = state.WorkingFiles.Item(D("new/name.bin"))->CRC.str();
  EXPECT_EQ(state.record.PendingSync,
            (std::vector<PendingSyncAction>{{true, D("old/name.bin"), 9, crc},
                                            {false, D("new/name.bin"), 9, crc}}));

  Accept();
  ::unlink(M("new").c_str());
  Check();
  SyncResult retried = Sync();
  EXPECT_TRUE(retried.AllDone());
  EXPECT_EQ(Mirror(), (Tree{{"old/", ""}, {"new/name.bin", "payload-1"}}));
  EXPECT_TRUE(UpdatePendingSync(state, retried).empty());
}

// The dialog's preview plans for the typed target: refusals before OK, up-to-date copies known.
TEST_F(SyncFixture, PreviewFollowsTheTypedTarget) {
  Build({{"a", "1"}, {"b", "2"}});
  Check();
  Accept();
  Check();
  rules.SyncAllNew = true;
  SyncPlanOptions options;
  options.target = D("inside");
  SyncPlanPreview nested = PreviewSyncPlan(state, rules, options, RealFileSystem());
  ASSERT_TRUE(nested.refusal);
  EXPECT_FALSE(nested.plan);
  options.target = "relative/folder";
  EXPECT_TRUE(PreviewSyncPlan(state, rules, options, RealFileSystem()).refusal);

  options.target = t.Path("fresh");
  SyncPlanPreview fresh = PreviewSyncPlan(state, rules, options, RealFileSystem());
  ASSERT_FALSE(fresh.refusal);
  EXPECT_EQ(fresh.counts.copies, 2u);
  EXPECT_EQ(fresh.counts.copy_bytes, 2);
  // The dialog stops a plan whose values were changed meanwhile: no half plan is counted.
  StopToken stop;
  stop.Request();
  SyncPlanPreview stopped = PreviewSyncPlan(state, rules, options, RealFileSystem(), &stop);
  EXPECT_FALSE(stopped.refusal);
  EXPECT_FALSE(stopped.plan);
  EXPECT_EQ(stopped.counts, SyncPreview{});

  ASSERT_EQ(Sync().copied, 2);  // into the saved target, "mirror"
  options.target = t.Path("mirror");
  SyncPlanPreview synced = PreviewSyncPlan(state, rules, options, RealFileSystem());
  EXPECT_EQ(synced.counts.copies, 0u);
  EXPECT_EQ(synced.counts.up_to_date, 2u);
  // What is left out in the preview is reported and not done.
  ::unlink(M("a").c_str());
  options.left_out = {D("a")};
  SyncResult r = Sync(options);
  EXPECT_EQ(r.skipped, 1);
  for (const SyncLogEntry& entry : r.actions) {
    EXPECT_EQ(entry.reason,
              entry.source == D("a") ? kLeftOutReason : "the target already holds this file");
  }
  EXPECT_EQ(Mirror(), (Tree{{"b", "2"}}));
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// A changed file copied over its old copy and a deleted file's copy deleted, under each mode.
class SyncDeletionModeTest : public SyncFixture,
                             public ::testing::WithParamInterface<DeletionMode> {
 protected:
  // Baseline {keep, sub/gone}; then "keep" changes and "sub/gone" is deleted from the watched
  // folder.
  void Prepare() {
    Build({{"keep", "old"}, {"sub/gone", "gone"}}, {{"keep", "old"}, {"sub/gone", "gone"}});
    Check();
    Accept();
    t.Write("data/keep", "newer!");
    ::unlink(D("sub/gone").c_str());
    Check();
    rules.SyncModified = rules.SyncDelete = true;
    rules.Deletion = GetParam();
  }
  // The place an outcome's reason says the old file went, "" when it says nothing.
  static std::string WentTo(const std::string& reason) {
    const size_t colon = reason.find(": /");
    return colon == std::string::npos ? std::string() : reason.substr(colon + 2);
  }
};

INSTANTIATE_TEST_SUITE_P(Mode, SyncDeletionModeTest,
                         ::testing::Values(DeletionMode::Trash, DeletionMode::Versions,
                                           DeletionMode::Permanent),
                         [](const auto& info) {
                           return std::string(DeletionModeWord(info.param));
                         });

TEST_P(SyncDeletionModeTest, DeletedAndReplacedFilesGoWhereTheModeSays) {
  Prepare();
  SyncResult r = Sync();
  ASSERT_TRUE(r.completed);
  EXPECT_EQ(r.copied, 1);
  EXPECT_EQ(r.deleted, 1);
  std::map<std::string, std::pair<SyncOutcome, std::string>> by_target;
  for (const auto& a : r.actions) by_target[a.target] = {a.outcome, a.reason};
  EXPECT_EQ(by_target[M("keep")].first, SyncOutcome::Copied);
  EXPECT_EQ(by_target[M("sub/gone")].first, SyncOutcome::Deleted);
  EXPECT_EQ(t.Read("mirror/keep"), "newer!");
  const std::string replaced = WentTo(by_target[M("keep")].second);
  const std::string deleted = WentTo(by_target[M("sub/gone")].second);
  Tree mirror = Mirror();
  switch (GetParam()) {
    case DeletionMode::Permanent:
      EXPECT_EQ(by_target[M("keep")].second, "");
      EXPECT_EQ(by_target[M("sub/gone")].second, "");
      EXPECT_EQ(mirror, (Tree{{"keep", "newer!"}, {"sub/", ""}}));
      return;
    case DeletionMode::Trash: {
      EXPECT_EQ(by_target[M("keep")].second, "the old file was moved to the trash: " + replaced);
      EXPECT_EQ(by_target[M("sub/gone")].second, "moved to the trash: " + deleted);
      const std::string trash = CurrentHomeTrashFolder() + "/files/";
      EXPECT_EQ(replaced.substr(0, trash.size()), trash);
      EXPECT_EQ(deleted.substr(0, trash.size()), trash);
      EXPECT_EQ(mirror, (Tree{{"keep", "newer!"}, {"sub/", ""}}));
      break;
    }
    case DeletionMode::Versions: {
      EXPECT_EQ(by_target[M("keep")].second,
                "the old file was moved to the versions folder: " + replaced);
      EXPECT_EQ(by_target[M("sub/gone")].second, "moved to the versions folder: " + deleted);
      // One folder for the run, the relative paths kept below it.
      const std::string run = M(std::string(kVersionsFolder) + "/");
      ASSERT_EQ(replaced.substr(0, run.size()), run);
      const std::string stamp =
          replaced.substr(run.size(), replaced.find('/', run.size()) - run.size());
      EXPECT_EQ(replaced, run + stamp + "/keep");
      EXPECT_EQ(deleted, run + stamp + "/sub/gone");
      break;
    }
  }
  std::ifstream old_copy(replaced), gone_copy(deleted);
  std::string old_text, gone_text;
  std::getline(old_copy, old_text);
  std::getline(gone_copy, gone_text);
  EXPECT_EQ(old_text, "old");
  EXPECT_EQ(gone_text, "gone");
}

// When the old file cannot be moved away, the copy fails and the old file stays as it was; the
// deletion fails too, and nothing is deleted for good instead. Deleting for good moves nothing.
TEST_P(SyncDeletionModeTest, AnOldFileThatCannotBeMovedAwayStaysWhole) {
  Prepare();
  test::FaultyFileSystem fs;
  fs.failing_moves[M("keep")] = "Invalid cross-device link";
  fs.failing_moves[M("sub/gone")] = "Invalid cross-device link";
  SyncResult r = Sync({}, &fs);
  ASSERT_TRUE(r.completed);
  if (GetParam() == DeletionMode::Permanent) {
    EXPECT_EQ(r.copied + r.deleted, 2);
    EXPECT_EQ(Mirror(), (Tree{{"keep", "newer!"}, {"sub/", ""}}));
    return;
  }
  EXPECT_EQ(r.failed, 2);
  for (const auto& a : r.actions) {
    EXPECT_EQ(a.outcome, SyncOutcome::Failed) << a.target;
    EXPECT_NE(a.reason.find("Invalid cross-device link"), std::string::npos) << a.reason;
  }
  Tree files = Mirror();
  std::erase_if(files, [](const auto& entry) { return entry.first.back() == '/'; });
  EXPECT_EQ(files, (Tree{{"keep", "old"}, {"sub/gone", "gone"}}));
}

// Hidden names never reach a plan from a check, but a plan handed over is checked again where it
// is carried out.
TEST_F(SyncFixture, NothingIsDoneInTheVersionsFolder) {
  const std::string versions = kVersionsFolder;
  Build({}, {{versions + "/old", "kept"}, {".Brindlewick-Versions/x", "kept too"}, {"plain", "p"}});
  SyncCollection plan;
  plan.SourceRoot = t.Path("data");
  plan.TargetRoot = t.Path("mirror");
  for (const std::string& rel :
       {versions + "/old", std::string(".Brindlewick-Versions/x"), std::string("plain")}) {
    SyncClass* item = plan.Add(D(rel), SyncAction::Delete);
    plan.SetTarget(*item, M(rel.substr(0, rel.rfind('/') + 1)), M(rel));
  }
  rules.Deletion = DeletionMode::Permanent;
  SyncResult r = SyncExecutor(plan, rules, Env());
  ASSERT_TRUE(r.completed);
  EXPECT_EQ(r.skipped, 2);
  EXPECT_EQ(r.deleted, 1);
  for (const auto& a : r.actions) {
    if (a.outcome == SyncOutcome::Skipped) {
      EXPECT_NE(a.reason.find("versions folder"), std::string::npos) << a.reason;
    }
  }
  EXPECT_EQ(Mirror(), (Tree{{versions + "/old", "kept"}, {".Brindlewick-Versions/x", "kept too"}}));
}

}  // namespace
}  // namespace bw
