#include "sync/sync_tasks.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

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

// The source paths of the actions that failed, in the log's order.
std::vector<std::string> FailedSources(const SyncResult& result) {
  std::vector<std::string> sources;
  if (result.failed == 0) return sources;
  for (SyncLogEntry entry : result.actions) {
    if (entry.outcome == SyncOutcome::Failed) sources.push_back(std::move(entry.source));
  }
  return sources;
}

// The actions waiting to be tried again, keyed by file and kind, in the order first seen (so the
// stored list stays stable). A run that fails a million copies keeps a million: each look-up is
// a hash, and a removal leaves a gap that the end closes.
class PendingList {
 public:
  // Keeps `action` unless one of its file and kind waits already.
  void Add(PendingSyncAction action) {
    if (!at_.emplace(Key(action.file, action.deletion), list_.size()).second) return;
    list_.push_back(std::move(action));
    gone_.push_back(false);
  }
  // Takes the action of that file and kind out of the list; nullopt when none waits.
  std::optional<PendingSyncAction> Take(const std::string& file, bool deletion) {
    auto it = at_.find(Key(file, deletion));
    if (it == at_.end()) return std::nullopt;
    const size_t index = it->second;
    at_.erase(it);
    gone_[index] = true;
    return std::move(list_[index]);
  }
  std::vector<PendingSyncAction> Finish() && {
    size_t kept = 0;
    for (size_t i = 0; i < list_.size(); ++i) {
      if (gone_[i]) continue;
      if (kept != i) list_[kept] = std::move(list_[i]);
      ++kept;
    }
    list_.resize(kept);
    return std::move(list_);
  }

 private:
  static std::string Key(const std::string& file, bool deletion) {
    return (deletion ? 'd' : 'c') + file;
  }
  std::vector<PendingSyncAction> list_;
  std::vector<bool> gone_;
  std::unordered_map<std::string, size_t> at_;
};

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
  PendingList pending;
  // The names looked up: those kept before, and those of the actions that failed.
  const std::vector<std::string> failed = FailedSources(result);
  std::vector<std::string_view> names;
  if (state.WorkingFromCheck) {
    for (const PendingSyncAction& p : state.record.PendingSync) names.push_back(p.file);
  }
  for (const std::string& source : failed) names.push_back(source);
  const RecordsByName records(state.WorkingFiles, names);
  for (const PendingSyncAction& p : state.record.PendingSync) {
    // A file that changed again since follows the rules, not the failed action.
    if (!state.WorkingFromCheck || StillAsPending(records, p)) pending.Add(p);
  }
  for (const SyncLogEntry& entry : result.actions) {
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
          pending.Add({true, entry.moved_from_source, p.size, p.crc});
        }
        pending.Add(std::move(p));
        break;
      }
      case SyncOutcome::Skipped:
        // Outside the folders: no later run may carry it out either, so it waits no more.
        if (entry.reason == kOutsideSourceFolder || entry.reason == kOutsideTargetFolder) {
          if (auto taken = pending.Take(entry.source, deletion); taken && dropped) {
            dropped->push_back(std::move(*taken));
          }
        }
        break;  // any other skip was not tried: whatever waited still waits
      default:
        // Done or not needed: nothing waits for this file any more, of either kind; after a
        // move, for its old file neither.
        for (const std::string* file : {&entry.source, &entry.moved_from_source}) {
          if (file->empty()) continue;
          for (bool kind : {true, false}) pending.Take(*file, kind);
        }
        break;
    }
  }
  return std::move(pending).Finish();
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
