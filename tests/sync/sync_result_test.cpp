#include "sync/sync_result.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace bw
