#include "sync/sync_result.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "sync/sync_collection.h"

namespace bw {
namespace {

SyncLogEntry Entry(SyncAction action, SyncOutcome outcome, const std::string& reason = {}) {
  return {action, "/src/" + std::string(SyncOutcomeWord(outcome)),
          "/dst/" + std::string(SyncOutcomeWord(outcome)), outcome, reason};
}

// The counts of every outcome, on the command line's last line and in the window's summary.
TEST(SyncSummary, CountsEveryOutcome) {
  struct Case {
    std::vector<SyncOutcome> outcomes;
    const char* line;
  } cases[] = {
      {{}, "copied 0, moved 0, deleted 0, up-to-date 0, skipped 0, failed 0"},
      {{SyncOutcome::Copied, SyncOutcome::Copied, SyncOutcome::Deleted},
       "copied 2, moved 0, deleted 1, up-to-date 0, skipped 0, failed 0"},
      {{SyncOutcome::Moved, SyncOutcome::UpToDate, SyncOutcome::Skipped, SyncOutcome::Failed},
       "copied 0, moved 1, deleted 0, up-to-date 1, skipped 1, failed 1"},
  };
  for (const Case& c : cases) {
    SyncResult result;
    for (SyncOutcome o : c.outcomes) result.Record(Entry(SyncAction::Copy, o));
    EXPECT_EQ(SyncCountsLine(result), c.line);
    EXPECT_EQ(SyncSummaryLine(result),
              "The synchronisation has ended: " + std::string(c.line) + ".");
  }
}

// The summary is said after every run; the actions not carried out follow it with their reason
// (a deletion by its target, anything else by its source), at most so many, then how many more.
TEST(SyncSummary, ListsWhatWasNotDoneAfterTheCounts) {
  const std::string counts = "The synchronisation has ended: ";
  struct Case {
    std::vector<SyncLogEntry> entries;
    size_t max_listed;
    std::string text;
  } cases[] = {
      {{Entry(SyncAction::Copy, SyncOutcome::Copied),
        Entry(SyncAction::Copy, SyncOutcome::UpToDate, "target is newer")},
       10,
       counts + "copied 1, moved 0, deleted 0, up-to-date 1, skipped 0, failed 0."},
      {{Entry(SyncAction::Copy, SyncOutcome::Copied),
        Entry(SyncAction::Copy, SyncOutcome::Failed, "No space left on device"),
        Entry(SyncAction::Delete, SyncOutcome::Skipped, "declined")},
       10,
       counts + "copied 1, moved 0, deleted 0, up-to-date 0, skipped 1, failed 1.\n"
                "\nfailed: /src/failed (No space left on device)"
                "\nskipped: /dst/skipped (declined)"},
      {{Entry(SyncAction::Copy, SyncOutcome::Failed, "1"),
        Entry(SyncAction::Copy, SyncOutcome::Failed, "2"),
        Entry(SyncAction::Copy, SyncOutcome::Failed, "3"),
        Entry(SyncAction::Copy, SyncOutcome::Failed, "4"),
        Entry(SyncAction::Copy, SyncOutcome::Failed, "5")},
       2,
       counts + "copied 0, moved 0, deleted 0, up-to-date 0, skipped 0, failed 5.\n"
                "\nfailed: /src/failed (1)\nfailed: /src/failed (2)\n... and 3 more."},
  };
  for (const Case& c : cases) {
    SyncResult result;
    for (const SyncLogEntry& e : c.entries) result.Record(e);
    EXPECT_EQ(SyncSummaryText(result, c.max_listed), c.text);
  }
}

TEST(SyncSummary, NeedsTellingWhenSomethingWasNotDone) {
  struct Case {
    SyncOutcome outcome;
    bool withheld;
    bool tell;
  } cases[] = {
      {SyncOutcome::Copied, false, false},  {SyncOutcome::Moved, false, false},
      {SyncOutcome::Deleted, false, false}, {SyncOutcome::UpToDate, false, false},
      {SyncOutcome::Skipped, false, true},  {SyncOutcome::Failed, false, true},
      {SyncOutcome::Copied, true, true},
  };
  for (const Case& c : cases) {
    SyncResult result;
    result.Record(Entry(SyncAction::Copy, c.outcome));
    if (c.withheld) result.deletions_withheld = "the watched folder is empty";
    EXPECT_EQ(SyncNeedsTelling(result), c.tell) << SyncOutcomeWord(c.outcome) << c.withheld;
  }
}

// The outcomes of a plan's actions read as the entries they stand for, in the order they were
// recorded among outcomes given in full, after the plan itself is gone and in a copy of the
// result; removing some keeps the order of the others.
TEST(SyncLog, OutcomesOfAPlanReadAsTheirEntries) {
  struct Case {
    bool plain;  // of the plain copy below, not of the move
    SyncLogPaths paths;
    SyncAction action;
    SyncOutcome outcome;
    const char* reason;
    SyncLogEntry expected;
  };
  const Case cases[] = {
      {false,
       SyncLogPaths::Action,
       SyncAction::Copy,
       SyncOutcome::Copied,
       "",
       {SyncAction::Copy, "/d/new", "/m/new", SyncOutcome::Copied, ""}},
      {false,
       SyncLogPaths::Move,
       SyncAction::Move,
       SyncOutcome::Moved,
       "",
       {SyncAction::Move, "/d/new", "/m/new", SyncOutcome::Moved, "", "/m/old"}},
      // A move refused before it was tried names no renamed copy.
      {false,
       SyncLogPaths::Action,
       SyncAction::Move,
       SyncOutcome::Skipped,
       "left out",
       {SyncAction::Move, "/d/new", "/m/new", SyncOutcome::Skipped, "left out"}},
      {false,
       SyncLogPaths::MovedFrom,
       SyncAction::Delete,
       SyncOutcome::Failed,
       "no access",
       {SyncAction::Delete, "/d/old", "/m/old", SyncOutcome::Failed, "no access"}},
      {false,
       SyncLogPaths::Action,
       SyncAction::Copy,
       SyncOutcome::UpToDate,
       "left out",
       {SyncAction::Copy, "/d/new", "/m/new", SyncOutcome::UpToDate, "left out"}},
      // Actions done as planned (each its own action and paths, no reason), the move among them.
      {false,
       SyncLogPaths::Action,
       SyncAction::Move,
       SyncOutcome::Moved,
       "",
       {SyncAction::Move, "/d/new", "/m/new", SyncOutcome::Moved, ""}},
      {true,
       SyncLogPaths::Action,
       SyncAction::Copy,
       SyncOutcome::Copied,
       "",
       {SyncAction::Copy, "/d/plain", "/m/plain", SyncOutcome::Copied, ""}},
      {true,
       SyncLogPaths::Action,
       SyncAction::Copy,
       SyncOutcome::Failed,
       "",
       {SyncAction::Copy, "/d/plain", "/m/plain", SyncOutcome::Failed, ""}},
      {true,
       SyncLogPaths::Action,
       SyncAction::Delete,
       SyncOutcome::Deleted,
       "",
       {SyncAction::Delete, "/d/plain", "/m/plain", SyncOutcome::Deleted, ""}},
  };
  const SyncLogEntry whole{SyncAction::Delete, "/d/x", "/m/x", SyncOutcome::Deleted, "gone to bin"};
  SyncResult result;
  {
    SyncCollection plan(PathKeyPolicy(CaseRule::Sensitive), PathStyle::Posix);
    SyncClass* item = plan.Add("/d/new", SyncAction::Move);
    plan.SetTarget(*item, "/m/", "/m/new");
    plan.SetMove(*item, "/d/old", "/m/old");
    SyncClass* plain = plan.Add("/d/plain", SyncAction::Copy);
    plan.SetTarget(*plain, "/m/", "/m/plain");
    result.actions.KeepAlive(plan.KeepAlive());
    result.Record(whole);
    for (const Case& c : cases) {
      result.Record(c.plain ? *plain : *item, c.paths, c.action, c.outcome, c.reason);
    }
  }
  auto same = [](const SyncLogEntry& a, const SyncLogEntry& b) {
    EXPECT_EQ(a.action, b.action);
    EXPECT_EQ(a.source, b.source);
    EXPECT_EQ(a.target, b.target);
    EXPECT_EQ(a.outcome, b.outcome);
    EXPECT_EQ(a.reason, b.reason);
    EXPECT_EQ(a.moved_from, b.moved_from);
  };
  ASSERT_EQ(result.actions.size(), std::size(cases) + 1);
  same(result.actions[0], whole);
  for (size_t i = 0; i < std::size(cases); ++i) same(result.actions[i + 1], cases[i].expected);
  EXPECT_EQ(SyncCountsLine(result),
            "copied 2, moved 2, deleted 2, up-to-date 1, skipped 1, failed 2");

  SyncResult copy = result;
  const size_t gone = copy.actions.EraseIf(
      [](const SyncLogEntry& e) { return e.reason == "left out" || e.source == "/d/x"; });
  EXPECT_EQ(gone, 3u);  // the whole one and the two left out
  std::vector<SyncLogEntry> kept(copy.actions.begin(), copy.actions.end());
  std::vector<const SyncLogEntry*> expected;
  for (const Case& c : cases) {
    if (std::string_view(c.reason) != "left out") expected.push_back(&c.expected);
  }
  ASSERT_EQ(kept.size(), expected.size());
  for (size_t i = 0; i < kept.size(); ++i) same(kept[i], *expected[i]);
  EXPECT_EQ(result.actions.size(), std::size(cases) + 1);  // the original keeps them all
}

}  // namespace
}  // namespace bw
