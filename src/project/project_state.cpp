#include "project/project_state.h"

#include <algorithm>
#include <string_view>

namespace bw {

FileStatus StatusOf(const FileClass& w, bool from_check) {
  if (w.DoExist) {
    const FileClass* old = w.OldFileIfAny();
    // A previous fingerprint is only kept for a file whose size or CRC changed; equal CRC texts
    // with another size still mean the contents changed.
    if (old && !old->CRC.empty()) return FileStatus::Changed;
    return w.IsNew ? FileStatus::New : FileStatus::Unchanged;
  }
  // No check has looked at this file since the project was opened: it is as stored.
  return from_check ? FileStatus::Deleted : FileStatus::Unchanged;
}

bool ShownInView(FileView view, FileStatus status, bool exclude_unchanged) {
  switch (view) {
    case FileView::All:
      return !(exclude_unchanged && status == FileStatus::Unchanged);
    case FileView::New:
      return status == FileStatus::New;
    case FileView::Changed:
      return status == FileStatus::Changed;
    case FileView::Deleted:
      return status == FileStatus::Deleted;
    case FileView::Unchanged:
      return status == FileStatus::Unchanged;
    case FileView::Duplicates:
      return false;
  }
  return false;
}

void CountStatus(FileCounts& counts, FileStatus status) {
  switch (status) {
    case FileStatus::Deleted:
      ++counts.Deleted;
      break;
    case FileStatus::Changed:
      ++counts.Changed;
      break;
    case FileStatus::New:
      ++counts.New;
      break;
    default:
      ++counts.Unchanged;
      break;
  }
}

std::optional<LogAction> LogActionOf(FileStatus status) {
  switch (status) {
    case FileStatus::New:
      return LogAction::New;
    case FileStatus::Changed:
      return LogAction::Modified;
    case FileStatus::Deleted:
      return LogAction::Deleted;
    default:
      return std::nullopt;
  }
}

namespace {

void CopyQuick(const FileClass& from, FileClass& to) {
  to.HasQuick = from.HasQuick;
  to.SetQuick(from.Quick());
}

}  // namespace

ProjectState::ProjectState(PathKeyPolicy policy) : BaselineFiles(policy), WorkingFiles(policy) {}

void ProjectState::AddLoadedFiles(const FileCollection& files) {
  FileCollection baseline(files.policy());
  baseline.Reserve(files.Count());
  for (const FileClass& f : files) {
    if (FileClass* b = baseline.Add(f.FileName, f.FileSize, f.CRC, f.FileModified, false)) {
      b->Tag = FileStatus::Unchanged;
      CopyQuick(f, *b);
    }
  }
  SetLoaded(std::move(baseline));
}

void ProjectState::AddLoadedFiles(FileCollection&& files) {
  // Whatever the list carried, a loaded file is as the copying overload makes it.
  for (FileClass& f : files) {
    f.IsDirty = false;
    f.IsNew = false;
    f.DoExist = false;
    f.Tag = FileStatus::Unchanged;
    f.ClearOldFile();
  }
  SetLoaded(std::move(files));
}

void ProjectState::SetLoaded(FileCollection&& files) {
  BaselineFiles = std::move(files);
  // As loaded, the working list is the baseline record for record: one list serves both until a
  // check gives the working list its own, or something changes either.
  WorkingFiles = BaselineFiles;
  WorkingFromCheck = false;
  CheckHadErrors = false;
  BaselineFilesTaken = 0;
}

void ProjectState::SetBaseline(FileCollection&& files) {
  BaselineFiles = std::move(files);
  for (FileClass& f : BaselineFiles.Edit()) {
    f.DoExist = false;
    f.Tag = FileStatus::Unchanged;
  }
  WorkingFiles = FileCollection(BaselineFiles.policy());
  WorkingFromCheck = false;
  CheckHadErrors = false;
  BaselineFilesTaken = 0;
}

void ProjectState::RebuildWorkingFromBaseline() {
  FileCollection working(BaselineFiles.policy());
  working.Reserve(BaselineFiles.Count());
  for (const FileClass& b : BaselineFiles) {
    if (FileClass* w = working.Add(b.FileName, b.FileSize, b.CRC, b.FileModified, false)) {
      CopyQuick(b, *w);
    }
  }
  WorkingFiles = std::move(working);
  WorkingFromCheck = false;
  CheckHadErrors = false;
  BaselineFilesTaken = 0;
}

ProjectState ProjectState::CopyForTask(bool with_results) const {
  ProjectState copy(BaselineFiles.policy());
  copy.record = record;
  copy.CurrentView = CurrentView;
  copy.counts = counts;
  copy.BaselineFiles = BaselineFiles;
  if (with_results) {
    copy.WorkingFiles = WorkingFiles;
    copy.WorkingFromCheck = WorkingFromCheck;
    copy.CheckHadErrors = CheckHadErrors;
    copy.CheckStartedNs = CheckStartedNs;
    copy.RecentlyRead = RecentlyRead;
    copy.BaselineFilesTaken = BaselineFilesTaken;
  }
  return copy;
}

namespace {

// Whether a deleted record still has to move its size into the previous fingerprint, where the
// list shows a deleted file's last size.
bool SizeToMove(const FileClass& w) {
  const FileClass* old = w.OldFileIfAny();
  return (old ? old->FileSize : 0) < w.FileSize;
}

}  // namespace

std::vector<const FileClass*> ProjectState::ClassifyFiles(bool exclude_unchanged,
                                                          LogCollection* run_log) {
  // Statuses once given stay as they are until the list changes: a list a snapshot shares is only
  // made this state's own when a record's status really has to change.
  const bool changes =
      std::any_of(WorkingFiles.begin(), WorkingFiles.end(), [&](const FileClass& w) {
        const FileStatus status = StatusOf(w, WorkingFromCheck);
        return w.Tag != status || (status == FileStatus::Deleted && SizeToMove(w));
      });
  if (changes) {
    for (FileClass& w : WorkingFiles.Edit()) {
      const FileStatus status = StatusOf(w, WorkingFromCheck);
      if (status == FileStatus::Deleted && SizeToMove(w)) {
        w.OldFile().FileSize = w.FileSize;  // a deleted file shows its last size as the old one
        w.FileSize = 0;
      }
      w.Tag = status;
    }
  }
  FileCounts fresh;
  fresh.Duplicates = counts.Duplicates;
  size_t shown = 0;
  for (const FileClass& w : WorkingFiles) {
    CountStatus(fresh, w.Tag);
    if (ShownInView(CurrentView, w.Tag, exclude_unchanged)) ++shown;
    if (run_log) {
      if (auto action = LogActionOf(w.Tag)) run_log->Add(w.FileName, *action);
    }
  }
  counts = fresh;
  // The rows get their room at once: a million of them would otherwise briefly be held one and
  // a half times.
  std::vector<const FileClass*> rows;
  rows.reserve(shown);
  for (const FileClass& w : WorkingFiles) {
    if (ShownInView(CurrentView, w.Tag, exclude_unchanged)) rows.push_back(&w);
  }
  return rows;
}

std::vector<ProjectState::DuplicateRow> ProjectState::DuplicateRows() const {
  const FileTable& working = WorkingFiles;
  std::vector<DuplicateRow> rows;
  for (const auto& group : DuplicateGroups) {
    rows.push_back({group.get(), nullptr, group->FileName});
    rows.push_back({nullptr, working.Item(group->FileName), group->FileName});
    for (const auto& sub : group->SubFiles()) {
      rows.push_back({nullptr, working.Item(sub->Value), sub->Value});
    }
  }
  return rows;
}

std::string ProjectState::getStatString() const {
  return std::to_string(counts.Unchanged) + "|" + std::to_string(counts.Changed) + "|" +
         std::to_string(counts.New) + "|" + std::to_string(counts.Deleted) + "|" +
         std::to_string(counts.Duplicates);
}

void ProjectState::Accept(const std::vector<AcceptedFile>& accepted) {
  // The baseline becomes what the file just written lists, in its order, each record as written
  // (fingerprint, time on disk, quick re-check data or none), never a fresh read of the file:
  // memory then holds what reopening the project gives. A baseline record the file left out (one
  // the current selection no longer examines, so the check left it out of the working list)
  // leaves the baseline too.
  FileCollection baseline(BaselineFiles.policy());
  baseline.Reserve(accepted.size());
  for (const AcceptedFile& a : accepted) {
    FileClass* w = WorkingFiles.Edit().Item(a.name);
    if (!a.exists || !w) {
      WorkingFiles.Edit().Remove(a.name);
      continue;
    }
    if (FileClass* b = baseline.Add(w->FileName, w->FileSize, w->CRC, w->FileModified, false)) {
      b->Tag = FileStatus::Unchanged;
      CopyQuick(*w, *b);
    }
    if (a.status == FileStatus::New || a.status == FileStatus::Changed) {
      w->ClearOldFile();
      w->Tag = FileStatus::Unchanged;
      w->IsNew = false;
    }
  }
  BaselineFiles = std::move(baseline);
  BaselineFilesTaken = 0;
  // The counts say what the list now holds, whichever view shows it: a save leaves the duplicate
  // groups as they are, so their count stays too.
  FileCounts fresh;
  fresh.Duplicates = counts.Duplicates;
  for (const FileClass& w : WorkingFiles) CountStatus(fresh, StatusOf(w, WorkingFromCheck));
  counts = fresh;
}

}  // namespace bw
