// The operations a content window starts and stops its work with: a synchronisation (validate,
// plan, carry out), a check (validate, then run), and the stop request that ends either.
#pragma once

#include <atomic>
#include <optional>

#include "project/check_engine.h"
#include "project/project_state.h"
#include "sync/sync_executor.h"
#include "sync/sync_plan.h"
#include "sync/sync_result.h"

namespace bw {

// Shown when deletions were withheld; the reason follows.
inline constexpr char kDeletionsWithheldMessage[] =
    "Nothing will be deleted in the target folder: ";

// One synchronisation task: clears the stop request, builds the plan from `state` and carries it
// out. A stop during the plan stage ends the task with nothing copied or deleted (`stopped` set,
// `completed` false). Equal or nested folders are refused, with a message, before any action.
// The command states go to "running" at the start and back to "idle" at the end, where the task
// ends. Changes nothing in `state`.
SyncResult StartSynchronization(const ProjectState& state, const SyncRules& rules,
                                const SyncPlanOptions& options = {},
                                const SyncEnvironment& env = {});

// Validates the target folder, then runs StartSynchronization. A target that is not a valid
// folder path gets the message "TXT_FOLDER_NOT_EXIST2" (not while the main window is minimised)
// and no task; `error` of the result says so.
SyncResult StartSync(const ProjectState& state, const SyncRules& rules,
                     const SyncPlanOptions& options = {}, const SyncEnvironment& env = {},
                     bool minimised = false);

// Asks the running check or synchronisation to stop at its next file.
void StopSync(std::atomic<bool>& stop = StopRequested());

// Validates the watched folder (it must exist) and the file types (not empty unless all files
// are watched), telling the user which failed, then runs a check. nullopt when validation failed.
std::optional<CheckResult> RunSync(ProjectState& state, const CheckSettings& settings,
                                   const CheckEnvironment& env = {});

}  // namespace bw
