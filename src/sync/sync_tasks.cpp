#include "sync/sync_tasks.h"

#include "platform/path_text.h"
#include "sync/sync_roots.h"

namespace bw {

SyncResult StartSynchronization(const ProjectState& state, const SyncRules& rules,
                                const SyncPlanOptions& options, const SyncEnvironment& env) {
  ProgressSink& progress = env.progress ? *env.progress : NullProgress();
  SyncStatusSink& status = env.status ? *env.status : NullSyncStatus();

  SyncResult result;
  if (env.stop.Requested()) {
    result.stopped = true;
    return result;
  }
  progress.AddTask("TXT_SYNC_COLLECTION");
  status.SetStatusText(true, "TXT_SYNCRO1");

  if (auto problem =
          SyncFoldersProblem(env.fs, state.record.Path, state.record.TargetPath, options.style)) {
    result.problem = SyncRefusal(*problem);
  } else if (auto plan = BuildSyncPlan(state, rules, options, &progress, &env.stop)) {
    progress.AddTask("TXT_SYNC_COLL2");
    result = SyncExecutor(*plan, rules, env);
    result.deletions_withheld = plan->DeletionsWithheld;
  } else {
    result.stopped = true;
  }
  return result;
}

SyncResult StartSync(const ProjectState& state, const SyncRules& rules,
                     const SyncPlanOptions& options, const SyncEnvironment& env) {
  if (!ValidFolderPath(state.record.TargetPath, options.style)) {
    SyncResult refused;
    refused.problem = Problem{"TXT_FOLDER_NOT_EXIST2", {}, {}, {}};
    return refused;
  }
  return StartSynchronization(state, rules, options, env);
}

}  // namespace bw
