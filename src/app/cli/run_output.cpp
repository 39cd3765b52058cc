#include "app/cli/run_output.h"

#include "app/cli/name_text.h"

namespace bw::cli {

const char* StatusWord(FileStatus status) {
  switch (status) {
    case FileStatus::New:
      return "new";
    case FileStatus::Changed:
      return "changed";
    case FileStatus::Deleted:
      return "deleted";
    case FileStatus::Unchanged:
      return "unchanged";
    case FileStatus::None:
      break;
  }
  return "unknown";
}

std::string JsonLine(const nlohmann::json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json SyncActionsJson(const SyncResult& result) {
  nlohmann::json actions = nlohmann::json::array();
  for (const auto& a : result.actions) {
    nlohmann::json action = {{"action", SyncActionWord(a.action)},
                             {"outcome", SyncOutcomeWord(a.outcome)},
                             {"reason", a.reason}};
    SetName(action, "source", a.source);
    SetName(action, "target", a.target);
    if (a.action == SyncAction::Move) SetName(action, "moved_from", a.moved_from);
    actions.push_back(std::move(action));
  }
  return actions;
}

nlohmann::json SyncCountsJson(const SyncResult& result) {
  return {{"copied", result.copied},   {"moved", result.moved},
          {"deleted", result.deleted}, {"up_to_date", result.up_to_date},
          {"skipped", result.skipped}, {"failed", result.failed}};
}

}  // namespace bw::cli
