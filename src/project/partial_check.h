// A check of a few named paths below the watched folder, for a watcher that was told what
// changed: only those files are read (and the folders among them listed), and only their records
// change; every other record keeps what the last full check gave it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "project/check_engine.h"
#include "project/project_state.h"

namespace bw {

// A record whose state the check changed, and its status afterwards (Deleted as well for a file
// that was new and went again, whose record left the list; Unchanged for a file back as the
// baseline has it).
struct PathChange {
  std::string path;  // full path, as the list holds it
  FileStatus status = FileStatus::None;
};

struct PartialCheckResult {
  bool completed = false;
  bool stopped = false;
  // The watched folder could not be opened ("TXT_FOLDER_NOT_READ"): a full check says the rest.
  std::optional<Problem> problem;
  std::vector<CheckError> errors;      // what could not be read; those records keep their state
  std::vector<PathChange> changes;     // in the order the paths were checked
  std::vector<const FileClass*> rows;  // the records the current view lists
  int64_t files_read = 0;
  int64_t bytes_read = 0;
};

// Checks `relative_paths` (below the watched folder, '/' between levels) of `state`, which must
// hold a completed check's result (WorkingFromCheck). A path that names a file is read; one that
// names a folder is listed with everything below it; one that names nothing (or a link) takes
// away the record of that file and of everything the list holds below it. The project's
// selection (types, sub-folders, hidden names) applies as in a full check. Then the statuses and
// counts are made anew. The duplicate groups stay those of the last full check, and no report is
// written. Stopped, or the folder unreadable: `state` is left as it was.
PartialCheckResult CheckPaths(ProjectState& state, const std::vector<std::string>& relative_paths,
                              const CheckSettings& settings, const CheckEnvironment& env);

}  // namespace bw
