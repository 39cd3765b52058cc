/*
 * Tests the batching of watch events and the watch loop built on it. ChangeBatcher gathers each
 * path once, restarts its quiet delay on every batch that carries events, and keeps the worst
 * trouble flag seen until Take. WatchRunTest runs RunWatch on its own thread against a fake
 * watcher and a checked tree, and a RecordingListener collects the partial checks, full checks and
 * notices that the loop reports. Tests wait on the listener under a time bound. Stopping needs a
 * stop request, then a wake of the watcher, then a join.
 */
#include "project/watch_session.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "support/fake_change_watcher.h"
#include "support/temp_tree.h"
#include "text/lang_text.h"

namespace bw {
namespace {

using namespace std::chrono_literals;
using Clock = ChangeBatcher::Clock;

// Duplicate paths are kept, so removing them is left to the batcher under test.
ChangeBatch Events(std::vector<std::string> paths) {
  ChangeBatch batch;
  for (auto& p : paths) batch.events.push_back({std::move(p), ChangeKind::Written, false});
  return batch;
}

TEST(ChangeBatcherTest, CollectsEachPathOnceUntilQuiet) {
  ChangeBatcher batcher(1000ms);
  const Clock::time_point t0{};
  // With nothing added there is no deadline to report.
  EXPECT_FALSE(batcher.DueIn(t0));
  batcher.Add(Events({"a.txt", "b.txt", "a.txt"}), t0);
  EXPECT_EQ(batcher.DueIn(t0), 1000ms);
  batcher.Add(Events({"a.txt"}), t0 + 600ms);  // a further event starts the quiet moment anew
  // The last event at 600ms plus the 1000ms quiet time makes it due at 1600ms, so 600ms remain at
  // 1000ms.
  EXPECT_EQ(batcher.DueIn(t0 + 1000ms), 600ms);
  batcher.Add(ChangeBatch{}, t0 + 1200ms);  // a wait that brought nothing is no event
  // The deadline is still 1600ms, so it is due now.
  EXPECT_EQ(batcher.DueIn(t0 + 1600ms), 0ms);
  const ChangeBatcher::Due due = batcher.Take();
  // The three events for a.txt come out as one path.
  EXPECT_EQ(due.paths, (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(due.trouble, WatchTrouble::None);
  // Take leaves the batcher empty.
  EXPECT_FALSE(batcher.Pending());
}

// Going by the cases, Vanished outranks LimitReached, which outranks Overflow, even when the flags
// arrive in separate batches.
TEST(ChangeBatcherTest, TheWorstTroubleWins) {
  struct Case {
    bool overflow, limit, vanished;
    WatchTrouble expected;
  };
  const Case cases[] = {
      {true, false, false, WatchTrouble::Overflow},
      {false, true, false, WatchTrouble::LimitReached},
      {true, true, false, WatchTrouble::LimitReached},
      {true, true, true, WatchTrouble::Vanished},
      {false, false, true, WatchTrouble::Vanished},
  };
  for (const Case& c : cases) {
    ChangeBatcher batcher(10ms);
    ChangeBatch batch;
    batch.overflow = c.overflow;
    batch.limit_reached = c.limit;
    batcher.Add(batch, Clock::time_point{});
    ChangeBatch second;
    second.vanished = c.vanished;
    batcher.Add(second, Clock::time_point{});
    EXPECT_EQ(batcher.Take().trouble, c.expected);
  }
}

// Records what a watch reports; the test waits for it with a bound, never a fixed sleep.
class RecordingListener : public WatchListener {
 public:
  // Each partial check becomes one list of path=status entries.
  void PathsChecked(const PartialCheckResult& r) override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> names;
    for (const auto& c : r.changes)
      names.push_back(c.path + "=" + std::string(StatusCode(c.status)));
    partial.push_back(names);
    changed_.notify_all();
  }
  void FullyChecked(const CheckResult& r, WatchTrouble trouble) override {
    std::lock_guard<std::mutex> lock(mutex_);
    full.push_back(trouble);
    full_completed.push_back(r.completed);
    changed_.notify_all();
  }
  void Told(WatchTrouble trouble, const std::string& text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    told.push_back(trouble);
    texts.push_back(text);
  }
  // The count is atomic because it is bumped without the mutex.
  void AfterCheck(ProjectState&) override { ++after; }

  // The predicate is re-evaluated under the mutex on each notify; after 10s this returns false, so
  // an ASSERT fails rather than hangs.
  bool WaitFor(const std::function<bool()>& done) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, 10s, done);
  }
  std::vector<std::vector<std::string>> partial;
  std::vector<WatchTrouble> full;
  std::vector<bool> full_completed;
  std::vector<WatchTrouble> told;
  std::vector<std::string> texts;
  std::atomic<int> after{0};

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
};

class WatchRunTest : public ::testing::Test {
 protected:
  // The first check lists the tree and its copy becomes the baseline; the second check compares
  // against it, so the watch starts from a state with nothing changed.
  WatchRunTest()
      : t_({{"a.txt", "aaa"}, {"b.txt", "bbb"}}), state_(PathKeyPolicy(CaseRule::Sensitive)) {
    state_.record.Path = t_.root();
    state_.record.IncludeSubfolders = true;
    state_.record.AllFiles = true;
    settings_.report.logging = false;
    CheckEnvironment env(RealFileSystem(), check_stop_);
    EXPECT_TRUE(CheckSync(state_, settings_, env).completed);
    state_.SetBaseline(state_.WorkingFiles.Copy());
    EXPECT_TRUE(CheckSync(state_, settings_, env).completed);
  }
  // The watch gets its own stop token and a 20ms quiet time; end_ receives how it ended.
  void Run() {
    runner_ = std::thread([this] {
      CheckEnvironment env(RealFileSystem(), stop_);
      end_ = RunWatch(watcher_, state_, settings_, env, listener_, {.quiet = 20ms});
    });
  }
  // The stop is requested before the wake so that the woken loop sees it; the join makes the
  // listener's data final before the test reads it.
  void Stop() {
    stop_.Request();
    watcher_.Wake();
    runner_.join();
  }

  test::TempTree t_;
  ProjectState state_;
  CheckSettings settings_;
  StopToken check_stop_;
  StopToken stop_;
  test::FakeChangeWatcher watcher_;
  RecordingListener listener_;
  std::thread runner_;
  // Starting as Vanished means a Stopped result can only have come from RunWatch.
  WatchEnd end_ = WatchEnd::Vanished;
};

TEST_F(WatchRunTest, EventsForOneFileWithinTheQuietMomentGiveOneCheck) {
  t_.Write("a.txt", "AAAA");
  t_.Write("c.txt", "c");
  // All pushed before the watch starts, so they arrive within one quiet moment.
  watcher_.PushWritten("a.txt");
  watcher_.PushWritten("a.txt");
  watcher_.Push({{{"c.txt", ChangeKind::Created, false}}});
  watcher_.PushWritten("a.txt");
  Run();
  ASSERT_TRUE(listener_.WaitFor([&] { return !listener_.partial.empty(); }));
  Stop();
  EXPECT_EQ(end_, WatchEnd::Stopped);
  ASSERT_EQ(listener_.partial.size(), 1u);
  // a.txt is reported as changed and c.txt as new, in a single partial check.
  EXPECT_EQ(listener_.partial[0],
            (std::vector<std::string>{t_.Path("a.txt") + "=1", t_.Path("c.txt") + "=2"}));
  EXPECT_EQ(state_.getStatString(), "1|1|1|0|0");
  EXPECT_TRUE(listener_.full.empty());
  EXPECT_EQ(listener_.after, 1);
}

TEST_F(WatchRunTest, OverflowGivesAFullCheckAndIsToldOnce) {
  Run();
  // No event names b.txt, so only the full check that follows the overflow can find the change.
  t_.Write("b.txt", "BBBB");
  ChangeBatch overflow;
  overflow.overflow = true;
  watcher_.Push(overflow);
  ASSERT_TRUE(listener_.WaitFor([&] { return listener_.full.size() == 1; }));
  watcher_.Push(overflow);
  ASSERT_TRUE(listener_.WaitFor([&] { return listener_.full.size() == 2; }));
  Stop();
  EXPECT_EQ(listener_.full,
            (std::vector<WatchTrouble>{WatchTrouble::Overflow, WatchTrouble::Overflow}));
  // The second overflow triggers a full check but no second notice.
  EXPECT_EQ(listener_.told, std::vector<WatchTrouble>{WatchTrouble::Overflow});
  EXPECT_EQ(listener_.texts, std::vector<std::string>{LangText("TXT_WATCH_OVERFLOW")});
  EXPECT_EQ(state_.getStatString(), "1|1|0|0|0");  // the full check found what no event told
}

TEST_F(WatchRunTest, AVanishedFolderEndsTheWatchAfterAFullCheck) {
  // The fake watcher reports from the start that its limit was reached.
  watcher_.limit_reached = true;
  ChangeBatch gone;
  gone.vanished = true;
  watcher_.Push(gone);
  Run();
  // A vanished folder ends the watch by itself, so the thread is joined without a stop request.
  runner_.join();
  EXPECT_EQ(end_, WatchEnd::Vanished);
  EXPECT_EQ(listener_.full, std::vector<WatchTrouble>{WatchTrouble::Vanished});
  // The limit reached at the start is told before anything else, once.
  EXPECT_EQ(listener_.told,
            (std::vector<WatchTrouble>{WatchTrouble::LimitReached, WatchTrouble::Vanished}));
}

}  // namespace
}  // namespace bw
