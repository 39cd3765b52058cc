// What the check, sync and watch commands print in common: the word of a file status, one JSON
// object per line, and a synchronisation's actions and counts as JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "project/file_class.h"
#include "project/project_definition.h"
#include "sync/sync_result.h"

namespace bw::cli {

// "new", "changed", "deleted", "unchanged"; "unknown" for a record without a status.
const char* StatusWord(FileStatus status);

// `j` on one line. Names are bytes from the disk: invalid UTF-8 is replaced rather than failing
// the output (the names' bytes travel beside them, see SetName).
std::string JsonLine(const nlohmann::json& j);

// One action of a synchronisation: action, outcome, reason, source, target and, for a move,
// moved_from.
nlohmann::json SyncActionJson(const SyncLogEntry& action);
// Each action of `result`, as SyncActionJson makes it.
nlohmann::json SyncActionsJson(const SyncResult& result);
// copied, moved, deleted, up_to_date, skipped, failed.
nlohmann::json SyncCountsJson(const SyncResult& result);

// Writes one JSON object member by member, so a long list inside it is written item by item and
// never held whole. The bytes are JsonLine's for the same object, provided the members come in
// the order JsonLine sorts them (by key, bytewise).
class JsonObjectWriter {
 public:
  explicit JsonObjectWriter(std::ostream& out) : out_(out) { out_ << '{'; }
  JsonObjectWriter(const JsonObjectWriter&) = delete;
  JsonObjectWriter& operator=(const JsonObjectWriter&) = delete;

  void Member(std::string_view key, const nlohmann::json& value);
  // An array member: call Item for each element, then EndArray.
  void BeginArray(std::string_view key);
  void Item(const nlohmann::json& value);
  void EndArray();
  // Closes the object and ends the line.
  void End();

 private:
  void Key(std::string_view key);

  std::ostream& out_;
  bool first_member_ = true;
  bool first_item_ = true;
};

// The synchronisation's actions as the member "actions" of `object`.
void WriteSyncActions(JsonObjectWriter& object, const SyncResult& result);

// One line on `err` for each action to retry that UpdatePendingSync dropped as outside the
// folders: it is not tried again.
void PrintDroppedRetries(const std::vector<PendingSyncAction>& dropped, std::ostream& err);

}  // namespace bw::cli
