// How many files a synchronisation would copy and delete under a set of rules, counted from the
// very plan the executor would be given, so the numbers shown before a run are the run's own.
#pragma once

#include <cstddef>

#include "project/project_state.h"
#include "sync/sync_plan.h"

namespace bw {

struct SyncPreview {
  size_t copies = 0;     // new, changed and (with SyncAllNew) unchanged files to copy
  size_t deletions = 0;  // target copies to delete
  // Actions kept in the plan with a reason and never carried out: outside the two folders, or
  // deletions withheld.
  size_t refused = 0;

  bool operator==(const SyncPreview&) const = default;
};

// Counts the plan BuildSyncPlan builds from `state` under `rules` and `options`. Copies over a
// newer target are counted: whether SyncOnlyNewer skips them is known only at the target.
SyncPreview PreviewSync(const ProjectState& state, const SyncRules& rules,
                        const SyncPlanOptions& options = {});

}  // namespace bw
