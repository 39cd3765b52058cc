#include "sync/sync_tasks.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "platform/path_text.h"
#include "sync/sync_roots.h"
#include "text/lang_text.h"

namespace bw {
namespace {

std::vector<SyncLogEntry> FailedEntries(const SyncResult& result) {
  std::vector<SyncLogEntry> failed;
  if (result.failed == 0) return failed;
  for (SyncLogEntry entry : result.actions) {
    if (entry.outcome == SyncOutcome::Failed) failed.push_back(std::move(entry));
  }
  return failed;
}

bool MassDeletionAgreed(const SyncCollection& plan, Prompter* prompter) {
  if (!prompter) return false;
  std::string question = ReplacePlaceholder(LangText("TXT_MASS_DELETE"), "%COUNT%",
                                            std::to_string(plan.MassDeletions));
  question = ReplacePlaceholder(question, "%TOTAL%", std::to_string(plan.TargetFiles));
  return ShowMessage(*prompter, question, "", MessageButtons::YesNo, MessageIcon::Exclamation) ==
         MessageAnswer::Yes;
}

// The records of the working list under the names asked for, found in one walk of the list: a
// run over a million files may fail a million copies, and the list need not keep its index.
class RecordsByName {
 public:
  RecordsByName(const FileTable& files, const std::vector<std::string_view>& names)
      : found_(names.size(), PathKeyHash{files.policy()}, PathKeyEqual{files.policy()}) {
    for (std::string_view name : names) found_.emplace(name, nullptr);
    if (found_.empty()) return;
    for (const FileClass& f : files) {
      if (auto it = found_.find(f.FileName.view()); it != found_.end() && !it->second) {
        it->second = &f;
      }
    }
  }
  // Null for a name not asked for or not in the list.
  const FileClass* Item(std::string_view name) const {
    auto it = found_.find(name);
    return it == found_.end() ? nullptr : it->second;
  }

 private:
  std::unordered_map<std::string_view, const FileClass*, PathKeyHash, PathKeyEqual> found_;
};

// A file of the working list as the plan saw it: found by the last check with this fingerprint.
bool StillAsPending(const RecordsByName& records, const PendingSyncAction& pending) {
  const FileClass* f = records.Item(pending.file);
  if (pending.deletion) return !f || !f->DoExist;
  return f && f->DoExist && f->FileSize == pending.size && f->CRC == pending.crc;
}

}  // namespace

std::vector<PendingSyncAction> UpdatePendingSync(const ProjectState& state,
                                                 const SyncResult& result,
                                                 std::vector<PendingSyncAction>* dropped) {
  // Keyed by file and kind, in the order first seen, so the stored list stays stable.
  std::vector<PendingSyncAction> pending;
  auto find = [&pending](const std::string& file, bool deletion) {
    return std::find_if(pending.begin(), pending.end(), [&](const PendingSyncAction& p) {
      return p.file == file && p.deletion == deletion;
    });
  };
  // The names looked up: those kept before, and those of the actions that failed.
  const std::vector<SyncLogEntry> failed = FailedEntries(result);
  std::vector<std::string_view> names;
  if (state.WorkingFromCheck) {
    for (const PendingSyncAction& p : state.record.PendingSync) names.push_back(p.file);
  }
  for (const SyncLogEntry& entry : failed) names.push_back(entry.source);
  const RecordsByName records(state.WorkingFiles, names);
  for (const PendingSyncAction& p : state.record.PendingSync) {
    // A file that changed again since follows the rules, not the failed action.
    if (!state.WorkingFromCheck || StillAsPending(records, p)) pending.push_back(p);
  }
  size_t next_failed = 0;
  for (const SyncLogEntry& listed : result.actions) {
    // A failed outcome is read from the copy made above, whose names the look-ups point at.
    const SyncLogEntry& entry =
        listed.outcome == SyncOutcome::Failed ? failed[next_failed++] : listed;
    const bool deletion = entry.action == SyncAction::Delete;
    switch (entry.outcome) {
      case SyncOutcome::Failed: {
        PendingSyncAction p{deletion, entry.source, 0, {}};
        if (const FileClass* f = records.Item(entry.source)) {
          p.size = f->FileSize;
          p.crc = f->CRC;
        }
        if (entry.action == SyncAction::Move) {
          // A move that failed as a whole waits as its parts, as it falls back to them: the
          // copy under the new name, and the deletion of the old file's copy (the same bytes).
          if (find(entry.moved_from_source, true) == pending.end()) {
            pending.push_back({true, entry.moved_from_source, p.size, p.crc});
          }
        }
        if (find(entry.source, deletion) != pending.end()) break;
        pending.push_back(std::move(p));
        break;
      }
      case SyncOutcome::Skipped:
        // Outside the folders: no later run may carry it out either, so it waits no more.
        if (entry.reason == kOutsideSourceFolder || entry.reason == kOutsideTargetFolder) {
          if (auto it = find(entry.source, deletion); it != pending.end()) {
            if (dropped) dropped->push_back(std::move(*it));
            pending.erase(it);
          }
        }
        break;  // any other skip was not tried: whatever waited still waits
      default:
        // Done or not needed: nothing waits for this file any more, of either kind; after a
        // move, for its old file neither.
        for (const std::string* file : {&entry.source, &entry.moved_from_source}) {
          if (file->empty()) continue;
          for (bool kind : {true, false}) {
            if (auto it = find(*file, kind); it != pending.end()) pending.erase(it);
          }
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
    SyncEnvironment run_env = env;
    if (run_env.checked_from_ns == 0 && state.WorkingFromCheck) {
      run_env.checked_from_ns = state.CheckStartedNs;
      run_env.recently_read = state.RecentlyRead.get();
    }
    result = SyncExecutor(*plan, rules, run_env);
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
