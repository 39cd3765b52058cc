// What a synchronisation did, action by action: per-file outcomes are data, collected while the
// run goes on and reported at its end (and in the command line's exit status).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/problem.h"
#include "sync/sync_action.h"

namespace bw {

enum class SyncOutcome {
  Copied,
  Moved,  // the target copy of a moved file was renamed
  Deleted,
  UpToDate,  // nothing to do under the rules: the target is not older, or already gone
  Skipped,   // not done although planned: refused for safety or declined at a question
  Failed,    // tried, and the disk said no
};

// "copied", "moved", "deleted", "up-to-date", "skipped", "failed".
std::string_view SyncOutcomeWord(SyncOutcome outcome);

struct SyncLogEntry {
  SyncAction action = SyncAction::Copy;
  std::string source;
  std::string target;
  SyncOutcome outcome = SyncOutcome::Skipped;
  std::string reason;           // why it was skipped, failed or not needed
  std::string moved_from = {};  // a move: the target copy that was (or was to be) renamed
};

struct SyncResult {
  // Every action of the plan was visited (the executor's "true").
  bool completed = false;
  bool stopped = false;
  // Why nothing at all was done, when the run was refused before its first action.
  std::optional<Problem> problem;
  // Not empty when the plan withheld every deletion: why (see kDeletionsWithheldMessage).
  std::string deletions_withheld;
  std::vector<SyncLogEntry> actions;
  int64_t copied = 0;
  int64_t moved = 0;
  int64_t deleted = 0;
  int64_t up_to_date = 0;
  int64_t skipped = 0;
  int64_t failed = 0;

  void Record(SyncLogEntry entry);
  // Every planned action was carried out or was not needed.
  bool AllDone() const { return !problem && !stopped && skipped == 0 && failed == 0; }
};

// "copied N, moved N, deleted N, up-to-date N, skipped N, failed N": the counts on one line.
std::string SyncCountsLine(const SyncResult& result);

// The counts as the window says them (TXT_SYNC_SUMMARY), on one line.
std::string SyncSummaryLine(const SyncResult& result);

// For whoever started the run by hand: SyncSummaryLine, then each skipped or failed
// action with its reason (at most `max_listed`, then how many more). Said after every run, even
// when every action was done.
std::string SyncSummaryText(const SyncResult& result, size_t max_listed = 10);

// Something a run that nobody watched must still tell: an action skipped or failed, or the
// deletions it withheld.
bool SyncNeedsTelling(const SyncResult& result);

}  // namespace bw
