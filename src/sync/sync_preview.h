// What a synchronisation would do under a set of rules, taken from the very plan the executor
// would be given, so what is shown before a run is the run's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/file_system.h"
#include "platform/problem.h"
#include "platform/stop_token.h"
#include "project/project_state.h"
#include "sync/sync_plan.h"

namespace bw {

struct SyncPreview {
  size_t copies = 0;     // new, changed and (with SyncAllNew) unchanged files to copy
  size_t deletions = 0;  // target copies to delete
  // Actions kept in the plan with a reason and never carried out: outside the two folders,
  // deletions withheld, or left out by the user.
  size_t refused = 0;
  size_t moves = 0;       // target copies renamed after their file moved
  size_t up_to_date = 0;  // copies the target already holds
  int64_t copy_bytes = 0;
  int64_t delete_bytes = 0;

  bool operator==(const SyncPreview&) const = default;
};

// The counts of `plan`.
SyncPreview CountPlan(const SyncCollection& plan);

// Counts the plan BuildSyncPlan builds from `state` under `rules` and `options`, without looking
// at the target. Copies over a newer target are counted: whether SyncOnlyNewer skips them is
// known only at the target.
SyncPreview PreviewSync(const ProjectState& state, const SyncRules& rules,
                        const SyncPlanOptions& options = {});

// What the synchronisation dialog shows for the values typed in it: either why the run would be
// refused as a whole (the target folder is no valid folder path, or the folders are equal or
// nested), or the plan PrepareSyncPlan makes (the target looked at) with its counts.
struct SyncPlanPreview {
  std::optional<Problem> refusal;
  std::optional<SyncCollection> plan;
  SyncPreview counts;
};

// `options.target` (or the project's target folder) is the folder planned for. A `stop` set
// before the plan is complete leaves neither a refusal nor a plan.
SyncPlanPreview PreviewSyncPlan(const ProjectState& state, const SyncRules& rules,
                                const SyncPlanOptions& options, FileSystem& fs,
                                const StopToken* stop = nullptr);

}  // namespace bw
