#include "sync/sync_result.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

SyncLogEntry Entry(SyncAction action, SyncOutcome outcome, const std::string& reason = {}) {
  return {action, "/src/" + std::string(SyncOutcomeWord(outcome)),
          "/dst/" + std::string(SyncOutcomeWord(outcome)), outcome, reason};
}

TEST(SyncProblemsText, NothingToSayWhenEveryActionWasDone) {
  SyncResult result;
  result.Record(Entry(SyncAction::Copy, SyncOutcome::Copied));
  result.Record(Entry(SyncAction::Delete, SyncOutcome::Deleted));
  result.Record(Entry(SyncAction::Copy, SyncOutcome::UpToDate, "target is newer"));
  EXPECT_EQ(SyncProblemsText(result), "");
}

TEST(SyncProblemsText, CountsThenEachProblemWithItsReason) {
  SyncResult result;
  result.Record(Entry(SyncAction::Copy, SyncOutcome::Copied));
  result.Record(Entry(SyncAction::Copy, SyncOutcome::Failed, "No space left on device"));
  result.Record(Entry(SyncAction::Delete, SyncOutcome::Skipped, "declined"));
  EXPECT_EQ(SyncProblemsText(result),
            "The synchronisation has ended: 1 copied, 0 deleted, 1 skipped, 1 failed.\n"
            "\nfailed: /src/failed (No space left on device)"
            "\nskipped: /dst/skipped (declined)");
}

TEST(SyncProblemsText, ListsOnlySoManyAndCountsTheRest) {
  SyncResult result;
  for (int i = 0; i < 5; ++i) result.Record(Entry(SyncAction::Copy, SyncOutcome::Failed));
  const std::string text = SyncProblemsText(result, 2);
  EXPECT_NE(text.find("0 skipped, 5 failed."), std::string::npos);
  size_t lines = 0;
  for (size_t at = text.find("\nfailed: "); at != std::string::npos;
       at = text.find("\nfailed: ", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 2u);
  EXPECT_NE(text.find("... and 3 more."), std::string::npos);
}

}  // namespace
}  // namespace bw
