/*
 * Names and counts the outcomes of a run and stores them compactly. SyncResult::Record bumps the
 * matching counter and hands the outcome to SyncLog. The log keeps one word per row for an action
 * done as planned, and a Detail or a whole SyncLogEntry for any other outcome. Reading a row
 * rebuilds a SyncLogEntry from the plan action it points at, so that plan must stay alive through
 * KeepAlive. The summary functions turn the counters and the skipped or failed rows into text.
 */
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
  // Reached only for a value outside the enumeration, which then reads as a failure.
  return "failed";
}

namespace {

void Count(SyncResult& result, SyncOutcome outcome) {
  switch (outcome) {
    case SyncOutcome::Copied:
      ++result.copied;
      break;
    case SyncOutcome::Moved:
      ++result.moved;
      break;
    case SyncOutcome::Deleted:
      ++result.deleted;
      break;
    case SyncOutcome::UpToDate:
      ++result.up_to_date;
      break;
    case SyncOutcome::Skipped:
      ++result.skipped;
      break;
    case SyncOutcome::Failed:
      ++result.failed;
      break;
  }
}

}  // namespace

SyncLogEntry SyncLog::operator[](size_t index) const {
  const uintptr_t row = rows_[index];
  // A nonzero low part marks a packed row: the action's address plus the outcome plus one, with
  // the action and paths taken from the item itself. A zero low part holds a Detail index shifted
  // up, so row 40 reads details_[5].
  if (const uintptr_t outcome = row & kOutcomeBits) {  // done as planned
    Detail planned;
    planned.item = reinterpret_cast<const SyncClass*>(row & ~kOutcomeBits);
    planned.action = static_cast<uint8_t>(planned.item->Action());
    planned.outcome = static_cast<uint8_t>(outcome - 1);
    return Read(planned);
  }
  return Read(details_[row >> kDetailShift]);
}

SyncLogEntry SyncLog::Read(const Detail& detail) const {
  // A null item means push_back stored the entry whole, and index then points into whole_ rather
  // than reasons_.
  if (!detail.item) return whole_[detail.index];
  const SyncClass& item = *detail.item;
  SyncLogEntry entry;
  entry.action = static_cast<SyncAction>(detail.action);
  entry.outcome = static_cast<SyncOutcome>(detail.outcome);
  // Reason 0 is none; the list of reasons starts with the first outcome that is not as planned.
  if (detail.index != 0) entry.reason = reasons_[detail.index];
  if (detail.paths == SyncLogPaths::MovedFrom) {
    entry.source = item.MovedFrom().str();
    entry.target = item.MovedFromTarget();
  } else {
    entry.source = item.FileName().str();
    entry.target = item.TargetFile();
    if (detail.paths == SyncLogPaths::Move) {
      entry.moved_from = item.MovedFromTarget();
      entry.moved_from_source = item.MovedFrom().str();
    }
  }
  return entry;
}

void SyncLog::AddDetail(const Detail& detail) {
  rows_.push_back(static_cast<uintptr_t>(details_.size()) << kDetailShift);
  details_.push_back(detail);
}

void SyncLog::push_back(SyncLogEntry entry) {
  Detail detail;
  detail.index = static_cast<uint32_t>(whole_.size());
  detail.action = static_cast<uint8_t>(entry.action);
  detail.outcome = static_cast<uint8_t>(entry.outcome);
  whole_.push_back(std::move(entry));
  AddDetail(detail);
}

uint32_t SyncLog::ReasonIndex(std::string_view reason) {
  // Slot 0 is reserved for the empty reason on first use, so an index of 0 always reads back as no
  // reason.
  if (reasons_.empty()) reasons_.emplace_back();
  if (reason.empty()) return 0;
  // Most outcomes share a handful of fixed reasons.
  if (auto it = reason_index_.find(reason); it != reason_index_.end()) return it->second;
  const auto index = static_cast<uint32_t>(reasons_.size());
  reasons_.emplace_back(reason);
  // The map key is its own std::string, not a view into reasons_, so growing that vector leaves
  // the keys valid.
  reason_index_.emplace(reasons_.back(), index);
  return index;
}

void SyncLog::Add(const SyncClass& item, SyncLogPaths paths, SyncAction action, SyncOutcome outcome,
                  std::string_view reason) {
  // Only an outcome with no reason, the plain paths and the item's own action can be packed. The
  // address's free low bits (see the static_asserts) take the outcome plus one. This keeps every
  // packed row apart from a Detail row, whose low bits are zero.
  if (reason.empty() && paths == SyncLogPaths::Action && action == item.Action()) {
    rows_.push_back(reinterpret_cast<uintptr_t>(&item) | (static_cast<uintptr_t>(outcome) + 1));
    return;
  }
  Detail detail;
  detail.item = &item;
  detail.index = ReasonIndex(reason);
  detail.action = static_cast<uint8_t>(action);
  detail.outcome = static_cast<uint8_t>(outcome);
  detail.paths = paths;
  AddDetail(detail);
}

void SyncLog::KeepAlive(std::shared_ptr<const void> holder) {
  // Holders are compared by pointer, so handing over the same plan twice keeps one reference.
  for (const auto& kept : kept_alive_) {
    if (kept == holder) return;
  }
  kept_alive_.push_back(std::move(holder));
}

void SyncResult::Record(SyncLogEntry entry) {
  Count(*this, entry.outcome);
  actions.push_back(std::move(entry));
}

void SyncResult::Record(const SyncClass& item, SyncLogPaths paths, SyncAction action,
                        SyncOutcome outcome, std::string_view reason) {
  Count(*this, outcome);
  actions.Add(item, paths, action, outcome, reason);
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
  // With nothing skipped or failed, the summary line is the whole text.
  if (result.skipped == 0 && result.failed == 0) return text;
  text += "\n";
  size_t listed = 0;
  size_t unlisted = 0;
  for (const SyncLogEntry& entry : result.actions) {
    if (entry.outcome != SyncOutcome::Skipped && entry.outcome != SyncOutcome::Failed) continue;
    // Once max_listed rows are written, the rest are only counted. With 13 skipped and the default
    // of 10, ten lines follow and then "... and 3 more.".
    if (listed == max_listed) {
      ++unlisted;
      continue;
    }
    ++listed;
    // A deletion is named by its target copy, since its source is gone; every other action is
    // named by its source.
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
