// The executor's copies on several threads, through the test seam: its faults reach them and are
// reported as when the copies run one at a time, and a stop ends a large copy under way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/file_system.h"
#include "project/check_engine.h"
#include "support/faulty_file_system.h"
#include "support/project_steps.h"
#include "support/temp_tree.h"
#include "support/tree_listing.h"
#include "sync/sync_executor.h"
#include "sync/sync_plan.h"
#include "sync/sync_tasks.h"
#include "sync/target_disposal.h"

namespace bw {
namespace {

using Tree = std::map<std::string, std::string>;

// A watched folder "data", checked once, synchronised into target folders of its own name.
class SyncThreadsFixture : public ::testing::Test {
 protected:
  test::TempTree t;
  ProjectState state{PathKeyPolicy(CaseRule::Sensitive)};
  StopToken stop;
  SyncRules rules;

  void Build(const Tree& data) {
    t.MakeFolder("data");
    for (const auto& [rel, text] : data) t.Write("data/" + rel, text);
    state.record.Path = t.Path("data");
    state.record.AllFiles = true;
    state.record.IncludeSubfolders = true;
  }

  void Check() { test::CheckQuietly(state); }
  void Accept() { test::AcceptAll(state); }

  SyncResult SyncInto(const std::string& target, FileSystem& fs, ProgressSink* progress = nullptr) {
    state.record.TargetPath = t.Path(target);
    SyncEnvironment env(fs, stop);
    env.progress = progress;
    return StartSynchronization(state, rules, {}, env);
  }

  std::string D(const std::string& rel) const { return t.Path("data/" + rel); }
};

// `text` with the versions folder's run, named by the moment the run began, written "<run>".
std::string WithoutRun(std::string text) {
  const std::string versions = std::string(kVersionsFolder) + "/";
  if (const size_t at = text.find(versions); at != std::string::npos) {
    const size_t stamp = at + versions.size();
    text.replace(stamp, text.find('/', stamp) - stamp, "<run>");
  }
  return text;
}

// `text` with the target folder `root` written "<target>" and without the run, so two runs into
// two folders compare.
std::string Neutral(std::string text, const std::string& root) {
  for (size_t at = text.find(root); at != std::string::npos; at = text.find(root, at)) {
    text.replace(at, root.size(), "<target>");
  }
  return WithoutRun(std::move(text));
}

// Every outcome of a run in its order, with its paths and reason made Neutral.
using Row = std::tuple<SyncAction, std::string, SyncOutcome, std::string, std::string>;
std::vector<Row> Log(const SyncResult& r, const std::string& root) {
  std::vector<Row> rows;
  for (const SyncLogEntry& a : r.actions) {
    rows.emplace_back(a.action, a.source, a.outcome, Neutral(a.target, root),
                      Neutral(a.reason, root));
  }
  return rows;
}

Tree NeutralTree(const Tree& tree) {
  Tree out;
  for (const auto& [name, text] : tree) out[WithoutRun(name)] = text;
  return out;
}

// A fault of the seam on one copy, and how that copy is reported.
struct FaultCase {
  const char* name;
  // Sets the fault up; `data` and `target` are the two folders' paths.
  std::function<void(test::FaultyFileSystem& fs, const std::string& data,
                     const std::string& target)>
      fault;
  std::string faulted;  // the copy's file, relative to the watched folder
  SyncOutcome outcome;
  std::string reason;  // what its reason holds
};

class SyncFaultsOnThreadsTest : public SyncThreadsFixture,
                                public ::testing::WithParamInterface<FaultCase> {};

const FaultCase kFaultCases[] = {
    {"copy_fails",
     [](test::FaultyFileSystem& fs, const std::string&, const std::string& target) {
       fs.failing_copies[target + "/f1/x4"] = "No space left on device";
     },
     "f1/x4", SyncOutcome::Failed, "No space left on device"},
    {"target_takes_no_write",
     [](test::FaultyFileSystem& fs, const std::string&, const std::string& target) {
       fs.failing_writes.insert(target + "/f1/x7");
     },
     "f1/x7", SyncOutcome::Failed, "injected write failure"},
    {"source_vanished",
     [](test::FaultyFileSystem& fs, const std::string& data, const std::string&) {
       fs.vanished.insert(data + "/f2/x5");
     },
     "f2/x5", SyncOutcome::Skipped, "the source has gone since the check"},
    {"source_unreachable",
     [](test::FaultyFileSystem& fs, const std::string& data, const std::string&) {
       fs.unreachable.insert(data + "/f0/x6");
     },
     "f0/x6", SyncOutcome::Failed, "the source: Permission denied"},
    {"source_unreadable",
     [](test::FaultyFileSystem& fs, const std::string& data, const std::string&) {
       fs.unreadable.insert(data + "/f0/x9");
     },
     "f0/x9", SyncOutcome::Failed, "Permission denied"},
    {"old_copy_cannot_be_moved_away",
     [](test::FaultyFileSystem& fs, const std::string&, const std::string& target) {
       fs.failing_moves[target + "/f2/x8"] = "Invalid cross-device link";
     },
     "f2/x8", SyncOutcome::Failed, "Invalid cross-device link"},
};

INSTANTIATE_TEST_SUITE_P(Faults, SyncFaultsOnThreadsTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// More copies than the window of four threads holds, in three folders, one of them over an old
// copy that goes to the versions folder. Run once a copy at a time and once on four threads, the
// fault is reported alike, every other copy is made, and the two targets end alike.
TEST_P(SyncFaultsOnThreadsTest, AFaultOnOneCopyIsReportedAsWithOneThread) {
  const FaultCase& c = GetParam();
  Tree data;
  for (int i = 0; i < 40; ++i) {
    data["f" + std::to_string(i % 3) + "/x" + std::to_string(i)] =
        std::string(static_cast<size_t>(i) * 13 + 1, static_cast<char>('a' + i % 26));
  }
  Build(data);
  Check();
  for (const char* target : {"one", "four"}) t.Write(std::string(target) + "/f2/x8", "old");
  rules.SyncNew = true;
  rules.Deletion = DeletionMode::Versions;

  std::map<std::string, SyncResult> runs;
  std::map<std::string, std::set<std::thread::id>> copy_threads;
  for (const auto& [target, threads] : {std::pair<std::string, unsigned>{"one", 1}, {"four", 4}}) {
    SCOPED_TRACE(target);
    test::FaultyFileSystem fs;
    fs.concurrent_copies = threads;
    c.fault(fs, t.Path("data"), t.Path(target));
    runs[target] = SyncInto(target, fs);
    copy_threads[target] = fs.copy_threads;
    const SyncResult& r = runs[target];
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(r.actions.size(), data.size());
    for (const SyncLogEntry& a : r.actions) {
      if (a.source == D(c.faulted)) {
        EXPECT_EQ(a.outcome, c.outcome);
        EXPECT_NE(a.reason.find(c.reason), std::string::npos) << a.reason;
      } else {
        EXPECT_EQ(a.outcome, SyncOutcome::Copied) << a.source << ": " << a.reason;
      }
    }
  }
  EXPECT_EQ(Log(runs["four"], t.Path("four")), Log(runs["one"], t.Path("one")));
  EXPECT_EQ(NeutralTree(test::ListTree(t.Path("four"))),
            NeutralTree(test::ListTree(t.Path("one"))));
  // One at a time, every copy is made by the thread that runs the synchronisation; on four
  // threads, none is.
  const std::thread::id here = std::this_thread::get_id();
  EXPECT_EQ(copy_threads["one"], std::set<std::thread::id>{here});
  EXPECT_FALSE(copy_threads["four"].empty());
  EXPECT_EQ(copy_threads["four"].count(here), 0u);
}

// Requests the run's stop as the action on one file begins, and remembers the files whose
// actions began, in order.
class StopAtFile : public ProgressSink {
 public:
  StopAtFile(StopToken& stop, std::string file) : stop_(stop), file_(std::move(file)) {}
  std::vector<std::string> begun;
  void SetAction(const std::string&, const std::string& path) override {
    begun.push_back(path);
    if (path == file_) stop_.Request();
  }

 private:
  StopToken& stop_;
  std::string file_;
};

// A file of more than one copy block: a stop comes between two of its blocks.
std::string Large() {
  return std::string(static_cast<size_t>(kCopyBlockSize + kCopyBlockSize / 2), 'L');
}

struct StopCase {
  const char* name;
  unsigned threads;
  bool others;  // small files to copy besides the large one
};

class SyncStopInACopyTest : public SyncThreadsFixture,
                            public ::testing::WithParamInterface<StopCase> {};

INSTANTIATE_TEST_SUITE_P(Runs, SyncStopInACopyTest,
                         ::testing::Values(StopCase{"one_thread_among_others", 1, true},
                                           StopCase{"one_thread_alone", 1, false},
                                           StopCase{"four_threads_among_others", 4, true},
                                           StopCase{"four_threads_alone", 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stop is requested as the copy of a large file over its old copy begins; the copy ends
// between two blocks. It is not reported, as no action after it is: the run is stopped, whether
// that copy was the last one or not. The old copy stays where it was, nothing went to the
// versions folder, and no temporary is left; the copies begun before it are made.
TEST_P(SyncStopInACopyTest, AStopEndsALargeCopyUnderWayAndLeavesItsTargetAsItWas) {
  const StopCase& c = GetParam();
  Tree data = {{"large", Large()}};
  if (c.others) {
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) data[name] = name;
  }
  Build(data);
  Check();
  t.Write("mirror/large", "old");
  rules.SyncNew = true;
  rules.Deletion = DeletionMode::Versions;
  test::FaultyFileSystem fs;
  fs.concurrent_copies = c.threads;
  StopAtFile progress(stop, D("large"));
  const SyncResult r = SyncInto("mirror", fs, &progress);

  EXPECT_TRUE(r.stopped);
  EXPECT_FALSE(r.completed);
  const auto large = std::find(progress.begun.begin(), progress.begun.end(), D("large"));
  ASSERT_NE(large, progress.begun.end());
  const std::vector<std::string> before(progress.begun.begin(), large);
  EXPECT_EQ(progress.begun.end() - large, 1);  // nothing begun after it
  std::vector<std::string> reported;
  Tree mirror = {{"large", "old"}};
  for (const SyncLogEntry& a : r.actions) {
    reported.push_back(a.source);
    EXPECT_EQ(a.outcome, SyncOutcome::Copied) << a.source << ": " << a.reason;
    mirror[a.source.substr(D("").size())] = t.Read("data/" + a.source.substr(D("").size()));
  }
  EXPECT_EQ(reported, before);
  EXPECT_EQ(test::ListTree(t.Path("mirror")), mirror);
}

// A file that moved, whose old target copy is not its bytes, is copied to its new name and the
// old copy deleted. When the stop ends that copy under way, the old copy is not deleted either.
TEST_F(SyncThreadsFixture, AStopInAMovesCopyKeepsTheOldCopy) {
  std::string other = Large();
  other.back() = 'O';  // the same size, other bytes
  Build({{"old/large", Large()}});
  t.Write("mirror/old/large", other);
  Check();
  Accept();
  ASSERT_EQ(::rename(D("old/large").c_str(), D("new-large").c_str()), 0);
  Check();
  rules.SyncNew = rules.SyncDelete = true;
  rules.Deletion = DeletionMode::Versions;
  state.record.TargetPath = t.Path("mirror");
  const std::optional<SyncCollection> plan = BuildSyncPlan(state, rules);
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->Count(), 1u);
  ASSERT_EQ(plan->Item(1)->Action(), SyncAction::Move);

  StopAtFile progress(stop, D("new-large"));
  const SyncResult r = SyncInto("mirror", RealFileSystem(), &progress);
  EXPECT_TRUE(r.stopped);
  EXPECT_FALSE(r.completed);
  EXPECT_TRUE(r.actions.empty());
  EXPECT_EQ(test::ListTree(t.Path("mirror")), (Tree{{"old/large", other}}));
}

}  // namespace
}  // namespace bw
