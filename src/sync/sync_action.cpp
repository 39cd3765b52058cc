#include "sync/sync_action.h"

namespace bw {
namespace {

struct ActionRow {
  SyncAction action;
  int code;
  std::string_view word;
};

constexpr ActionRow kActions[] = {
    {SyncAction::Delete, 1, "delete"},
    {SyncAction::CopyUnchanged, 2, "copy-unchanged"},
    {SyncAction::Copy, 3, "copy"},
};

const ActionRow& RowOf(SyncAction action) {
  for (const auto& row : kActions) {
    if (row.action == action) return row;
  }
  return kActions[2];  // unreachable: every enumerator has a row
}

}  // namespace

int SyncActionCode(SyncAction action) {
  return RowOf(action).code;
}

std::optional<SyncAction> SyncActionFromCode(int code) {
  for (const auto& row : kActions) {
    if (row.code == code) return row.action;
  }
  return std::nullopt;
}

std::string_view SyncActionWord(SyncAction action) {
  return RowOf(action).word;
}

}  // namespace bw
