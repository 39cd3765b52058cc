// What a synchronisation did, action by action: per-file outcomes are data, collected while the
// run goes on and reported at its end (and in the command line's exit status).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/position_iterator.h"
#include "platform/problem.h"
#include "sync/sync_action.h"
#include "sync/sync_class.h"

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
  std::string reason;                  // why it was skipped, failed or not needed
  std::string moved_from = {};         // a move: the target copy that was (or was to be) renamed
  std::string moved_from_source = {};  // a move: the old file in the watched folder
};

// Which paths of its plan action an outcome names: the action's source and target, the same with
// the renamed target copy (a move), or the old file and target copy of a move (its deletion, when
// the move fell back to a copy and a delete).
enum class SyncLogPaths : uint8_t { Action, Move, MovedFrom };

// The outcomes of a run in the order they were recorded. An outcome of a plan's action refers to
// that action instead of copying its paths (a run over a million files would otherwise hold them
// twice), and its reason is kept once for all outcomes that give it; an action done as planned
// takes one word. Each outcome reads as a SyncLogEntry, made when it is read.
class SyncLog {
 public:
  size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  void reserve(size_t count) { rows_.reserve(count); }
  SyncLogEntry operator[](size_t index) const;
  using const_iterator =
      PositionIterator<SyncLog, SyncLogEntry, &SyncLog::operator[], std::input_iterator_tag>;
  SyncLogEntry front() const { return (*this)[0]; }
  SyncLogEntry back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, rows_.size()}; }

  // An outcome given in full.
  void push_back(SyncLogEntry entry);
  // An outcome of `item`, an action of a plan whose KeepAlive this log holds.
  void Add(const SyncClass& item, SyncLogPaths paths, SyncAction action, SyncOutcome outcome,
           std::string_view reason);
  // Keeps what the outcomes added by Add point at (a plan's actions) for the log's life.
  void KeepAlive(std::shared_ptr<const void> holder);
  // Removes every outcome `drop` is true for, keeping the order of the others; how many went.
  template <typename Pred>
  size_t EraseIf(Pred drop) {
    std::vector<uintptr_t> kept;
    kept.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (!drop((*this)[i])) kept.push_back(rows_[i]);
    }
    const size_t gone = rows_.size() - kept.size();
    rows_ = std::move(kept);
    return gone;
  }

 private:
  // A row is one word. Most outcomes are an action done as planned: its own action and paths,
  // without a reason; such a row is the action's address with the outcome (plus one) in its low
  // bits. Any other row holds, with those bits zero, the index of its Detail shifted past them.
  static constexpr int kDetailShift = 3;
  static constexpr uintptr_t kOutcomeBits = (uintptr_t{1} << kDetailShift) - 1;
  static_assert(alignof(SyncClass) > kOutcomeBits, "an action's address leaves three bits free");
  static_assert(static_cast<uintptr_t>(SyncOutcome::Failed) + 1 <= kOutcomeBits,
                "every outcome fits those bits");
  struct Detail {
    const SyncClass* item = nullptr;  // null: the outcome is kept whole, at `index` of whole_
    uint32_t index = 0;               // the reason's index in reasons_ (or in whole_)
    uint8_t action = 0;
    uint8_t outcome = 0;
    SyncLogPaths paths = SyncLogPaths::Action;
  };
  void AddDetail(const Detail& detail);
  SyncLogEntry Read(const Detail& detail) const;
  uint32_t ReasonIndex(std::string_view reason);
  // Looks a reason up by its view, without making a string of it.
  struct ReasonHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };

  std::vector<uintptr_t> rows_;
  std::vector<Detail> details_;
  std::vector<SyncLogEntry> whole_;
  std::vector<std::string> reasons_;
  std::unordered_map<std::string, uint32_t, ReasonHash, std::equal_to<>> reason_index_;
  std::vector<std::shared_ptr<const void>> kept_alive_;
};

struct SyncResult {
  // Every action of the plan was visited (the executor's "true").
  bool completed = false;
  bool stopped = false;
  // Why nothing at all was done, when the run was refused before its first action.
  std::optional<Problem> problem;
  // Not empty when the plan withheld every deletion: why (see kDeletionsWithheldMessage).
  std::string deletions_withheld;
  SyncLog actions;
  int64_t copied = 0;
  int64_t moved = 0;
  int64_t deleted = 0;
  int64_t up_to_date = 0;
  int64_t skipped = 0;
  int64_t failed = 0;

  void Record(SyncLogEntry entry);
  // An outcome of the plan action `item` (see SyncLog::Add).
  void Record(const SyncClass& item, SyncLogPaths paths, SyncAction action, SyncOutcome outcome,
              std::string_view reason);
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
