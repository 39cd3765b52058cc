/*
 * Maps each SyncAction to the word the command line prints, by a linear search of a small table
 * matched on the enumerator.
 */
#include "sync/sync_action.h"

namespace bw {
namespace {

struct ActionRow {
  SyncAction action;
  std::string_view word;
};

// Rows are matched by value, so their order matters only to RowOf's fallback index.
constexpr ActionRow kActions[] = {
    {SyncAction::Delete, "delete"},
    {SyncAction::CopyUnchanged, "copy-unchanged"},
    {SyncAction::Copy, "copy"},
    {SyncAction::Move, "move"},
};

const ActionRow& RowOf(SyncAction action) {
  for (const auto& row : kActions) {
    if (row.action == action) return row;
  }
  return kActions[2];  // unreachable: every enumerator has a row
}

}  // namespace

std::string_view SyncActionWord(SyncAction action) {
  return RowOf(action).word;
}

}  // namespace bw
