// What the check, sync and watch commands print in common: the word of a file status, one JSON
// object per line, and a synchronisation's actions and counts as JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "project/file_class.h"
#include "sync/sync_result.h"

namespace bw::cli {

// "new", "changed", "deleted", "unchanged"; "unknown" for a record without a status.
const char* StatusWord(FileStatus status);

// `j` on one line. Names are bytes from the disk: invalid UTF-8 is replaced rather than failing
// the output (the names' bytes travel beside them, see SetName).
std::string JsonLine(const nlohmann::json& j);

// Each action of `result`: action, outcome, reason, source, target and, for a move, moved_from.
nlohmann::json SyncActionsJson(const SyncResult& result);
// copied, moved, deleted, up_to_date, skipped, failed.
nlohmann::json SyncCountsJson(const SyncResult& result);

}  // namespace bw::cli
