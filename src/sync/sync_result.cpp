#include "sync/sync_result.h"

#include <utility>

#include "text/lang_text.h"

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

std::string SyncCountsLine(const SyncResult& result) {
  return "copied " + std::to_string(result.copied) + ", moved " + std::to_string(result.moved) +
         ", deleted " + std::to_string(result.deleted) + ", up-to-date " +
         std::to_string(result.up_to_date) + ", skipped " + std::to_string(result.skipped) +
         ", failed " + std::to_string(result.failed);
}

std::string SyncSummaryLine(const SyncResult& result) {
  std::string text = LangText("TXT_SYNC_SUMMARY");
  const std::pair<const char*, int64_t> counts[] = {
      {"%COPIED%", result.copied},   {"%MOVED%", result.moved},
      {"%DELETED%", result.deleted}, {"%UPTODATE%", result.up_to_date},
      {"%SKIPPED%", result.skipped}, {"%FAILED%", result.failed},
  };
  for (const auto& [mark, count] : counts)
    text = ReplacePlaceholder(text, mark, std::to_string(count));
  return text;
}

std::string SyncSummaryText(const SyncResult& result, size_t max_listed) {
  std::string text = SyncSummaryLine(result);
  if (result.skipped == 0 && result.failed == 0) return text;
  text += "\n";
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

bool SyncNeedsTelling(const SyncResult& result) {
  return result.skipped > 0 || result.failed > 0 || !result.deletions_withheld.empty();
}

}  // namespace bw
