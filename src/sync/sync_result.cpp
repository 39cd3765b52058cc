#include "sync/sync_result.h"

namespace bw {

std::string_view SyncOutcomeWord(SyncOutcome outcome) {
  switch (outcome) {
    case SyncOutcome::Copied:
      return "copied";
    case SyncOutcome::Deleted:
      return "deleted";
    case SyncOutcome::UpToDate:
      return "up-to-date";
    case SyncOutcome::Skipped:
      return "skipped";
    case SyncOutcome::Failed:
      return "failed";
  }
  return "failed";
}

void SyncResult::Record(SyncLogEntry entry) {
  switch (entry.outcome) {
    case SyncOutcome::Copied:
      ++copied;
      break;
    case SyncOutcome::Deleted:
      ++deleted;
      break;
    case SyncOutcome::UpToDate:
      ++up_to_date;
      break;
    case SyncOutcome::Skipped:
      ++skipped;
      break;
    case SyncOutcome::Failed:
      ++failed;
      break;
  }
  actions.push_back(std::move(entry));
}

}  // namespace bw
