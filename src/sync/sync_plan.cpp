#include "sync/sync_plan.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/path_text.h"
#include "platform/time_text.h"
#include "project/exclude_patterns.h"

namespace bw {
namespace {

std::optional<SyncAction> ActionFor(FileStatus status, const SyncRules& rules) {
  switch (status) {
    case FileStatus::Deleted:
      if (rules.SyncDelete) return SyncAction::Delete;
      break;
    case FileStatus::Changed:
      if (rules.SyncModified) return SyncAction::Copy;
      break;
    case FileStatus::New:
      if (rules.SyncNew) return SyncAction::Copy;
      break;
    case FileStatus::Unchanged:
      if (rules.SyncAllNew) return SyncAction::CopyUnchanged;
      break;
    case FileStatus::None:
      break;
  }
  return std::nullopt;
}

// The check found no file at all where the baseline holds some.
bool FoundNothing(const ProjectState& state) {
  if (!state.WorkingFromCheck || !state.BaselineHeldFiles()) return false;
  for (const FileClass& f : state.WorkingFiles) {
    if (f.DoExist) return false;
  }
  return true;
}

// The project's exclude patterns over source paths: an excluded file is outside the project, so
// no rule and no retry plans anything for it, whatever its status says (a list loaded before the
// pattern was added still holds it).
class ExcludedSources {
 public:
  ExcludedSources(const ProjectState& state, const SyncRoots& roots, PathStyle style)
      : matcher_(state.record.Exclude, state.WorkingFiles.policy().rule()),
        roots_(roots),
        style_(style) {}

  bool Covers(std::string_view path) const {
    if (matcher_.empty() || !roots_.HoldsSource(path)) return false;
    std::string relative(path.substr(roots_.source().size() + 1));
    if (style_ == PathStyle::Windows) std::replace(relative.begin(), relative.end(), '\\', '/');
    return matcher_.Covers(relative);
  }

 private:
  ExcludeMatcher matcher_;
  const SyncRoots& roots_;
  PathStyle style_;
};

}  // namespace

void SetTargetPath(SyncClass& item, const SyncRoots& roots, const SyncCollection& plan) {
  // A folder holds many files: it is kept once for them all, and each target path is made from
  // it when read.
  plan.PlaceIn(item,
               plan.ParsePath(item.getRemotePath(roots.source(), roots.target(), plan.style())));
}

namespace {

// Sets where the action lands, and the reason the plan refuses it, if any.
void Place(SyncClass& item, const SyncRoots& roots, const SyncCollection& plan) {
  SetTargetPath(item, roots, plan);
  if (!roots.HoldsSource(item.FileName())) {
    plan.SetSkipReason(item, kOutsideSourceFolder);
  } else if (!roots.HoldsTarget(item.TargetFile())) {
    // A textual swap can land elsewhere, e.g. a share target whose leading pair of separators was
    // collapsed.
    plan.SetSkipReason(item, kOutsideTargetFolder);
  }
}

// The failed actions kept with the project that no rule planned this time.
void AddPending(const ProjectState& state, const SyncRules& rules, const SyncRoots& roots,
                const ExcludedSources& excluded, SyncCollection& plan) {
  if (state.record.PendingSync.empty()) return;
  // The plan's own keys are not kept in a table (a plan of a million actions would pay for it):
  // the few retries are looked up the other way round, and each file is planned once.
  const PathKeyPolicy policy = state.WorkingFiles.policy();
  std::unordered_set<std::string_view, PathKeyHash, PathKeyEqual> planned(
      state.record.PendingSync.size(), PathKeyHash{policy}, PathKeyEqual{policy});
  for (const PendingSyncAction& pending : state.record.PendingSync) {
    if (!pending.file.empty()) planned.insert(pending.file);
  }
  std::unordered_set<std::string_view, PathKeyHash, PathKeyEqual> taken(
      planned.size(), PathKeyHash{policy}, PathKeyEqual{policy});
  for (const auto& item : plan) {
    if (planned.count(item.key())) taken.insert(item.key());
  }
  const bool copies = rules.SyncNew || rules.SyncModified || rules.SyncAllNew;
  for (const PendingSyncAction& pending : state.record.PendingSync) {
    if (taken.count(pending.file)) continue;  // planned by the rules already
    if (excluded.Covers(pending.file)) continue;
    const FileClass* f = state.WorkingFiles.Item(pending.file);
    SyncClass* item = nullptr;
    if (pending.deletion) {
      // Still gone: accepted out of the list, or deleted in it (then already planned above).
      if (!rules.SyncDelete || (f && (f->DoExist || !state.WorkingFromCheck))) continue;
      item = plan.AddNew(pending.file, SyncAction::Delete);
      plan.SetSource(*item, pending.size, pending.crc, {});
      Place(*item, roots, plan);
    } else {
      // Still as it was when its copy failed: a file that changed since follows the rules.
      if (!copies || !f || !f->DoExist || f->Tag != FileStatus::Unchanged ||
          f->FileSize != pending.size || f->CRC != pending.crc) {
        continue;
      }
      item = plan.AddRecord(*f, SyncAction::Copy);
      Place(*item, roots, plan);
    }
    if (!pending.file.empty()) taken.insert(item->FileName().view());
  }
}

// Pairs new files with deleted files of the same size and CRC, in list order, one to one. The
// copy becomes a Move of the deleted file's target copy, and the deletion leaves the plan.
void PairMoves(SyncCollection& plan, const std::vector<const SyncClass*>& added) {
  std::map<std::pair<int64_t, std::string>, std::deque<SyncClass*>> deleted;
  for (const auto& item : plan) {
    if (item->Action() == SyncAction::Delete && item->SkipReason().empty() &&
        item->FileSize() > 0) {
      deleted[{item->FileSize(), item->CRC().str()}].push_back(item.get());
    }
  }
  if (deleted.empty()) return;
  std::set<const SyncClass*> consumed;
  for (const SyncClass* copy : added) {
    auto it = deleted.find({copy->FileSize(), copy->CRC().str()});
    if (it == deleted.end() || it->second.empty() || !copy->SkipReason().empty()) continue;
    SyncClass* from = it->second.front();
    it->second.pop_front();
    auto* move = const_cast<SyncClass*>(copy);
    move->SetAction(SyncAction::Move);
    plan.SetMove(*move, from->FileName(), from->TargetFile(), from->FileModified());
    consumed.insert(from);
  }
  if (!consumed.empty()) {
    plan.RemoveIf([&consumed](const SyncClass& item) { return consumed.count(&item) > 0; });
  }
}

size_t CountDeletions(const SyncCollection& plan) {
  size_t count = 0;
  for (const auto& item : plan) {
    if (item->Action() == SyncAction::Delete && item->SkipReason().empty()) ++count;
  }
  return count;
}

}  // namespace

std::string MassDeletionCause(size_t deletions, size_t target_files) {
  return "the run would delete " + std::to_string(deletions) + " of the " +
         std::to_string(target_files) +
         " files the target folder holds from this project, which looks like a folder moved, "
         "renamed or emptied by mistake";
}

void WithholdDeletions(SyncCollection& plan, const std::string& cause) {
  const std::string reason = "not deleted: " + cause;
  for (const auto& item : plan) {
    if (item->Action() == SyncAction::Delete && item->SkipReason().empty()) {
      plan.SetSkipReason(*item, reason);
    }
  }
  plan.DeletionsWithheld = cause;
}

std::optional<SyncCollection> BuildSyncPlan(const ProjectState& state, const SyncRules& rules,
                                            const SyncPlanOptions& options, ProgressSink* progress,
                                            const StopToken* stop) {
  ProgressSink& sink = progress ? *progress : NullProgress();
  const std::string& target = options.target ? *options.target : state.record.TargetPath;
  const SyncRoots roots(state.record.Path, target, options.style);
  SyncCollection plan(state.WorkingFiles, options.style);
  plan.SourceRoot = state.record.Path;
  plan.TargetRoot = target;

  const char* withheld = nullptr;
  if (!options.check_completed) {
    withheld = kIncompleteCheckCause;
  } else if (options.unattended && FoundNothing(state)) {
    withheld = kEmptySourceCause;
  }

  sink.SetMax(static_cast<int64_t>(state.WorkingFiles.Count()));
  sink.SetValue(0);
  int64_t counter = 0;
  size_t known_files = 0;               // the files the target may hold from the project
  std::vector<const SyncClass*> added;  // copies of new files, which may be moves
  const ExcludedSources excluded(state, roots, options.style);
  for (const FileClass& f : plan.Files()) {
    if (stop && stop->Requested()) return std::nullopt;
    ++counter;
    if (excluded.Covers(f.FileName)) continue;
    if (f.Tag != FileStatus::New) ++known_files;
    if (auto action = ActionFor(f.Tag, rules)) {
      // The working list holds each name once under the plan's rule.
      SyncClass* item = plan.AddRecord(f, *action);
      Place(*item, roots, plan);
      if (f.Tag == FileStatus::New && item->SkipReason().empty()) added.push_back(item);
    }
    sink.SetValue(counter);
  }
  if (stop && stop->Requested()) return std::nullopt;  // a stop during the last file counts too
  AddPending(state, rules, roots, excluded, plan);

  if (withheld) {
    WithholdDeletions(plan, withheld);
  } else if (rules.SyncNew && rules.SyncDelete) {
    PairMoves(plan, added);
  }
  for (const auto& item : plan) {
    if (item->SkipReason().empty() && !options.left_out.empty() &&
        options.left_out.count(item->FileName().str())) {
      plan.SetSkipReason(*item, kLeftOutReason);
    }
  }

  const size_t deletions = CountDeletions(plan);
  const bool mass = options.max_deletions
                        ? deletions > *options.max_deletions
                        : deletions > kMassDeleteMinimum && deletions * 2 > known_files;
  if (mass && options.mass_delete == MassDeletePolicy::Withhold) {
    WithholdDeletions(plan, MassDeletionCause(deletions, known_files));
  } else if (mass && options.mass_delete == MassDeletePolicy::Ask) {
    plan.MassDeletions = deletions;
    plan.TargetFiles = known_files;
  }
  return plan;
}

std::optional<SyncCollection> PrepareSyncPlan(const ProjectState& state, const SyncRules& rules,
                                              const SyncPlanOptions& options, FileSystem& fs,
                                              ProgressSink* progress, const StopToken* stop) {
  std::optional<SyncCollection> plan = BuildSyncPlan(state, rules, options, progress, stop);
  if (!plan) return plan;
  const bool any = std::any_of(plan->begin(), plan->end(), [](const auto& item) {
    return item->Action() == SyncAction::CopyUnchanged && item->SkipReason().empty();
  });
  if (!any) return plan;
  // Only what is there can be up to date: a target folder that cannot be opened marks nothing,
  // and the executor then copies (or fails) as it would have.
  std::unique_ptr<FolderHandle> target = fs.OpenFolderRoot(plan->TargetRoot);
  if (!target) return plan;
  const SyncRoots roots(plan->SourceRoot, plan->TargetRoot, plan->style());
  for (const auto& item : *plan) {
    if (stop && stop->Requested()) return std::nullopt;
    if (item->Action() != SyncAction::CopyUnchanged || !item->SkipReason().empty()) continue;
    const std::string target_file = item->TargetFile();
    if (!roots.HoldsTarget(target_file)) continue;
    std::string relative = target_file.substr(roots.target().size() + 1);
    if (plan->style() == PathStyle::Windows)
      std::replace(relative.begin(), relative.end(), '\\', '/');
    auto st = target->Stat(relative);
    item->SetUpToDate(st && st->kind == EntryKind::File && st->size == item->FileSize() &&
                      item->FileModified() == std::string_view(ModifiedText(st->mtime_ns)));
  }
  return plan;
}

}  // namespace bw
