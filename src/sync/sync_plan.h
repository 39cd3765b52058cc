// Turns a check result and a project's rules into the synchronisation plan. The one builder of
// plans: the preview, the command line's dry run and the executor all take what it returns.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "platform/file_system.h"
#include "platform/path_style.h"
#include "platform/progress_sink.h"
#include "platform/stop_token.h"
#include "project/project_definition.h"
#include "project/project_state.h"
#include "sync/sync_collection.h"
#include "sync/sync_roots.h"

namespace bw {

// What a plan does when it would delete most of the files the target holds from the project.
enum class MassDeletePolicy {
  Ask,       // mark the plan (SyncCollection::MassDeletions); whoever runs it asks first
  Withhold,  // nobody to ask: plan no deletion, and say why
  Allow,
};

// The guard trips above this many deletions, when they are also more than half of the files.
inline constexpr size_t kMassDeleteMinimum = 10;

struct SyncPlanOptions {
  // The check behind the statuses read every folder and file it looked for
  // (ProjectState::CheckReadEverything). When it did not, what it found missing may only be
  // unread, so no deletion is planned.
  bool check_completed = true;
  // Nobody watches this run (after an automatic check, or from a script). Then a check that found
  // the watched folder empty while the baseline holds files (as an unmounted drive looks) plans
  // no deletion.
  bool unattended = false;
  PathStyle style = NativePathStyle();
  // The target folder to plan for instead of the project's (a value typed in the dialog and not
  // yet stored).
  std::optional<std::string> target = std::nullopt;
  // Source paths (SyncClass::FileName) whose actions the user left out before the run: kept in
  // the plan and reported skipped with kLeftOutReason.
  std::set<std::string> left_out = {};
  MassDeletePolicy mass_delete = MassDeletePolicy::Ask;
  // When set, more deletions than this trip the guard, whatever share of the files they are.
  std::optional<size_t> max_deletions = std::nullopt;
};

// Reasons given for actions the plan refuses to carry out.
inline constexpr char kOutsideSourceFolder[] =
    "outside the folders: the source does not lie inside the watched folder";
inline constexpr char kOutsideTargetFolder[] =
    "outside the folders: the target does not lie inside the target folder";
inline constexpr char kLeftOutReason[] = "left out in the preview";
// Why deletions may be withheld from a plan. A withheld deletion is reported as "not deleted: "
// and its cause.
inline constexpr char kIncompleteCheckCause[] =
    "the check could not read every folder and file, so a missing file may only be unread";
inline constexpr char kEmptySourceCause[] =
    "the check found the watched folder empty while the project lists files (an unmounted drive "
    "looks like that)";

// The cause given when the mass-deletion guard withholds the deletions of a plan.
std::string MassDeletionCause(size_t deletions, size_t target_files);

// Marks every deletion of `plan` not yet refused "not deleted: " `cause`, and records the cause.
void WithholdDeletions(SyncCollection& plan, const std::string& cause);

// Sets the target folder (ending with a separator) and target file of `item`: its source path
// moved from the one root to the other, both in SyncRootForm, the folder passed through the
// plan's ParsePath.
void SetTargetPath(SyncClass& item, const SyncRoots& roots, const SyncCollection& plan);

// Builds the plan from the statuses of `state.WorkingFiles`, in that list's order: deleted files
// with SyncDelete, changed with SyncModified, new with SyncNew, unchanged with SyncAllNew; then
// the actions of `state.record.PendingSync` that still apply and no rule planned (a copy of a
// file still as it was when its copy failed, a deletion of a file still gone). With SyncNew and
// SyncDelete, a new file with the size and CRC of a deleted one (not empty) becomes one Move of
// the deleted file's target copy in place of the copy and the deletion; the executor verifies
// the bytes before it renames. Every action carries its target path. Actions whose source or
// target would lie outside the two folders, deletions withheld by `options`, and actions left
// out stay in the plan marked with their reason, so they are reported but never carried out.
// Returns nullopt when `stop` was set before the end.
std::optional<SyncCollection> BuildSyncPlan(const ProjectState& state, const SyncRules& rules,
                                            const SyncPlanOptions& options = {},
                                            ProgressSink* progress = nullptr,
                                            const StopToken* stop = nullptr);

// BuildSyncPlan, then a look at the target folder through `fs` (without following a link): each
// copy of an unchanged file whose target already has the source's size and last-write time is
// marked UpToDate. A target folder that does not exist or cannot be opened marks nothing.
std::optional<SyncCollection> PrepareSyncPlan(const ProjectState& state, const SyncRules& rules,
                                              const SyncPlanOptions& options, FileSystem& fs,
                                              ProgressSink* progress = nullptr,
                                              const StopToken* stop = nullptr);

}  // namespace bw
