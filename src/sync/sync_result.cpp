#include "sync/sync_result.h"

namespace bw {

std::string_view SyncOutcomeWord(SyncOutcome outcome) {
  switch (outcome) {
    case SyncOutcome::Copied:
      return "copied";
    case SyncOutcome::Moved:
      return "moved";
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
    case SyncOutcome::Moved:
      ++moved;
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

std::string SyncProblemsText(const SyncResult& result, size_t max_listed) {
  if (result.skipped == 0 && result.failed == 0) return {};
  std::string text = "The synchronisation has ended: " + std::to_string(result.copied) +
                     " copied, " + std::to_string(result.deleted) + " deleted, " +
                     std::to_string(result.skipped) + " skipped, " + std::to_string(result.failed) +
                     " failed.\n";
  size_t listed = 0;
  size_t unlisted = 0;
  for (const SyncLogEntry& entry : result.actions) {
    if (entry.outcome != SyncOutcome::Skipped && entry.outcome != SyncOutcome::Failed) continue;
    if (listed == max_listed) {
      ++unlisted;
      continue;
    }
    ++listed;
    const std::string& path = entry.action == SyncAction::Delete ? entry.target : entry.source;
    text += "\n" + std::string(SyncOutcomeWord(entry.outcome)) + ": " + path;
    if (!entry.reason.empty()) text += " (" + entry.reason + ")";
  }
  if (unlisted > 0) text += "\n... and " + std::to_string(unlisted) + " more.";
  return text;
}

}  // namespace bw
