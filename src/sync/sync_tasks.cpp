#include "sync/sync_tasks.h"

#include <algorithm>

#include "platform/path_text.h"
#include "sync/sync_roots.h"
#include "text/lang_text.h"

namespace bw {
namespace {

bool MassDeletionAgreed(const SyncCollection& plan, Prompter* prompter) {
  if (!prompter) return false;
  std::string question = ReplacePlaceholder(LangText("TXT_MASS_DELETE"), "%COUNT%",
                                            std::to_string(plan.MassDeletions));
  question = ReplacePlaceholder(question, "%TOTAL%", std::to_string(plan.TargetFiles));
  return ShowMessage(*prompter, question, "", MessageButtons::YesNo, MessageIcon::Exclamation) ==
         MessageAnswer::Yes;
}

// A file of the working list as the plan saw it: found by the last check with this fingerprint.
bool StillAsPending(const ProjectState& state, const PendingSyncAction& pending) {
  const FileClass* f = state.WorkingFiles.Item(pending.file);
  if (pending.deletion) return !f || !f->DoExist;
  return f && f->DoExist && f->FileSize == pending.size && f->CRC == pending.crc;
}

}  // namespace

std::vector<PendingSyncAction> UpdatePendingSync(const ProjectState& state,
                                                 const SyncResult& result) {
  // Keyed by file and kind, in the order first seen, so the stored list stays stable.
  std::vector<PendingSyncAction> pending;
  auto find = [&pending](const std::string& file, bool deletion) {
    return std::find_if(pending.begin(), pending.end(), [&](const PendingSyncAction& p) {
      return p.file == file && p.deletion == deletion;
    });
  };
  for (const PendingSyncAction& p : state.record.PendingSync) {
    // A file that changed again since follows the rules, not the failed action.
    if (!state.WorkingFromCheck || StillAsPending(state, p)) pending.push_back(p);
  }
  for (const SyncLogEntry& entry : result.actions) {
    const bool deletion = entry.action == SyncAction::Delete;
    switch (entry.outcome) {
      case SyncOutcome::Failed: {
        if (entry.action == SyncAction::Move) break;  // a move that fails falls back to its parts
        if (find(entry.source, deletion) != pending.end()) break;
        PendingSyncAction p{deletion, entry.source, 0, {}};
        const FileClass* f = state.WorkingFiles.Item(entry.source);
        if (f) {
          p.size = f->FileSize;
          p.crc = f->CRC;
        }
        pending.push_back(std::move(p));
        break;
      }
      case SyncOutcome::Skipped:
        break;  // not tried: whatever waited still waits
      default:
        // Done or not needed: nothing waits for this file any more, of either kind.
        for (bool kind : {true, false}) {
          if (auto it = find(entry.source, kind); it != pending.end()) pending.erase(it);
        }
        break;
    }
  }
  return pending;
}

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
  } else if (auto plan = PrepareSyncPlan(state, rules, options, env.fs, &progress, &env.stop)) {
    if (plan->MassDeletions > 0 && !MassDeletionAgreed(*plan, env.prompter)) {
      WithholdDeletions(*plan, MassDeletionCause(plan->MassDeletions, plan->TargetFiles));
    }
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
