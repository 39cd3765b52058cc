/*
 * Turns file statuses and synchronisation results into the words and one-line JSON that several
 * commands print. JsonLine is the single serialiser: every value JsonObjectWriter emits, each key
 * included, goes through it, so a name with invalid UTF-8 is replaced rather than making the dump
 * throw. JsonObjectWriter writes its opening brace when built and needs its calls in key order
 * (Member, or BeginArray then Item calls then EndArray), ending with End. WriteSyncActions streams
 * the same action objects that SyncActionsJson gathers into one array.
 */
#include "app/cli/run_output.h"

#include "app/cli/name_text.h"

namespace bw::cli {

// The switch has no default, so None and any value outside the enumerators fall through to
// "unknown".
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

nlohmann::json SyncActionJson(const SyncLogEntry& a) {
  nlohmann::json action = {{"action", SyncActionWord(a.action)},
                           {"outcome", SyncOutcomeWord(a.outcome)},
                           {"reason", a.reason}};
  SetName(action, "source", a.source);
  SetName(action, "target", a.target);
  // Only a move carries moved_from; other actions lack the key entirely.
  if (a.action == SyncAction::Move) SetName(action, "moved_from", a.moved_from);
  return action;
}

nlohmann::json SyncActionsJson(const SyncResult& result) {
  nlohmann::json actions = nlohmann::json::array();
  for (const auto& a : result.actions) actions.push_back(SyncActionJson(a));
  return actions;
}

void JsonObjectWriter::Key(std::string_view key) {
  // first_member_ sets commas between members only; for example Member("a",1) then Member("b",2)
  // writes {"a":1,"b":2 and End adds }.
  if (!first_member_) out_ << ',';
  first_member_ = false;
  // The key passes through the serialiser too, so quotes and control characters in it are escaped
  // exactly as in values.
  out_ << JsonLine(nlohmann::json(key)) << ':';
}

void JsonObjectWriter::Member(std::string_view key, const nlohmann::json& value) {
  Key(key);
  out_ << JsonLine(value);
}

void JsonObjectWriter::BeginArray(std::string_view key) {
  Key(key);
  out_ << '[';
  // Each array starts its own comma count, so a second array's first item is not preceded by a
  // comma.
  first_item_ = true;
}

void JsonObjectWriter::Item(const nlohmann::json& value) {
  if (!first_item_) out_ << ',';
  first_item_ = false;
  out_ << JsonLine(value);
}

void JsonObjectWriter::EndArray() {
  out_ << ']';
}

void JsonObjectWriter::End() {
  out_ << "}\n";
}

void WriteSyncActions(JsonObjectWriter& object, const SyncResult& result) {
  // Same bytes as putting SyncActionsJson under "actions", but one action is held in memory at a
  // time.
  object.BeginArray("actions");
  for (const auto& a : result.actions) object.Item(SyncActionJson(a));
  object.EndArray();
}

nlohmann::json SyncCountsJson(const SyncResult& result) {
  return {{"copied", result.copied},   {"moved", result.moved},
          {"deleted", result.deleted}, {"up_to_date", result.up_to_date},
          {"skipped", result.skipped}, {"failed", result.failed}};
}

// p.deletion picks the verb, so each dropped entry prints as a line naming "delete" or "copy"
// followed by the escaped file name.
void PrintDroppedRetries(const std::vector<PendingSyncAction>& dropped, std::ostream& err) {
  for (const PendingSyncAction& p : dropped) {
    err << "brindlewick-cli: no longer retried, as it lies outside the folders: "
        << (p.deletion ? "delete " : "copy ") << EscapedName(p.file) << '\n';
  }
}

}  // namespace bw::cli
