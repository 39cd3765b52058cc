// A synchronisation task: validate the target folder, build the plan from the last check's
// result and carry it out. Nothing here talks to the user: what was refused or withheld comes
// back in the result, and the window or the command line shows it.
#pragma once

#include <vector>

#include "project/project_state.h"
#include "sync/sync_executor.h"
#include "sync/sync_plan.h"
#include "sync/sync_result.h"

namespace bw {

// Shown when deletions were withheld; the reason follows.
inline constexpr char kDeletionsWithheldMessage[] =
    "Nothing will be deleted in the target folder: ";

// One synchronisation task: builds the plan from `state` and carries it out. A stop during the
// plan stage ends the task with nothing copied or deleted (`stopped` set, `completed` false).
// Equal or nested folders are refused before any action (`problem` says why). Changes nothing
// in `state`.
SyncResult StartSynchronization(const ProjectState& state, const SyncRules& rules,
                                const SyncPlanOptions& options, const SyncEnvironment& env);

// Validates the target folder, then runs StartSynchronization. A target that is not a valid
// folder path is refused with the problem "TXT_FOLDER_NOT_EXIST2" and no task.
SyncResult StartSync(const ProjectState& state, const SyncRules& rules,
                     const SyncPlanOptions& options, const SyncEnvironment& env);

// The failed actions to keep with the project after `result`, a run on `state`: those kept
// before that still apply (a copy of a file still as it was, a deletion of a file still gone),
// without those this run carried out or found not needed, with those it tried and failed. One
// the run skipped as outside the folders (a hand-edited list, a watched folder moved since) can
// never be carried out: it is left out too, and added to `dropped` when given, to be told once.
std::vector<PendingSyncAction> UpdatePendingSync(const ProjectState& state,
                                                 const SyncResult& result,
                                                 std::vector<PendingSyncAction>* dropped = nullptr);

}  // namespace bw
