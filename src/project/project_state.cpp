#include "project/project_state.h"

namespace bw {

ProjectState::ProjectState(PathKeyPolicy policy) : BaselineFiles(policy), WorkingFiles(policy) {}

void ProjectState::AddLoadedFiles(const FileCollection& files) {
  BaselineFiles = FileCollection(files.policy());
  WorkingFiles = FileCollection(files.policy());
  BaselineFiles.Reserve(files.Count());
  WorkingFiles.Reserve(files.Count());
  for (const FileClass& f : files) {
    if (FileClass* b = BaselineFiles.Add(f.FileName, f.FileSize, f.CRC, f.FileModified, false)) {
      b->Tag = FileStatus::Unchanged;
    }
    if (FileClass* w = WorkingFiles.Add(f.FileName, f.FileSize, f.CRC, f.FileModified, false)) {
      w->Tag = FileStatus::Unchanged;
    }
  }
  WorkingFromCheck = false;
}

void ProjectState::SetBaseline(FileCollection&& files) {
  BaselineFiles = std::move(files);
  for (FileClass& f : BaselineFiles) {
    f.DoExist = false;
    f.Tag = FileStatus::Unchanged;
  }
  WorkingFiles = FileCollection(BaselineFiles.policy());
  WorkingFromCheck = false;
}

void ProjectState::RebuildWorkingFromBaseline() {
  FileCollection working(BaselineFiles.policy());
  working.Reserve(BaselineFiles.Count());
  for (const FileClass& b : BaselineFiles) {
    working.Add(b.FileName, b.FileSize, b.CRC, b.FileModified, false);
  }
  WorkingFiles = std::move(working);
  WorkingFromCheck = false;
}

std::vector<FileClass*> ProjectState::ClassifyFiles(bool exclude_unchanged,
                                                    LogCollection* run_log) {
  FileCounts fresh;
  fresh.Duplicates = counts.Duplicates;
  std::vector<FileClass*> rows;
  for (FileClass& w : WorkingFiles) {
    FileStatus status;
    if (w.DoExist) {
      const FileClass* old = w.OldFileIfAny();
      if (!old || old->CRC.empty()) {
        status = w.IsNew ? FileStatus::New : FileStatus::Unchanged;
      } else {
        // A previous fingerprint is only kept for a file whose size or CRC changed; equal CRC
        // texts with another size still mean the contents changed.
        status = FileStatus::Changed;
      }
    } else if (!WorkingFromCheck) {
      // No check has looked at this file since the project was opened: it is as stored.
      status = FileStatus::Unchanged;
    } else {
      status = FileStatus::Deleted;
      const FileClass* old = w.OldFileIfAny();
      if ((old ? old->FileSize : 0) < w.FileSize) {
        w.OldFile().FileSize = w.FileSize;  // a deleted file shows its last size as the old one
        w.FileSize = 0;
      }
    }
    w.Tag = status;
    switch (status) {
      case FileStatus::Deleted:
        ++fresh.Deleted;
        break;
      case FileStatus::Changed:
        ++fresh.Changed;
        break;
      case FileStatus::New:
        ++fresh.New;
        break;
      default:
        ++fresh.Unchanged;
        break;
    }
    bool visible = false;
    switch (CurrentView) {
      case FileView::All:
        visible = !(exclude_unchanged && status == FileStatus::Unchanged);
        break;
      case FileView::New:
        visible = status == FileStatus::New;
        break;
      case FileView::Changed:
        visible = status == FileStatus::Changed;
        break;
      case FileView::Deleted:
        visible = status == FileStatus::Deleted;
        break;
      case FileView::Unchanged:
        visible = status == FileStatus::Unchanged;
        break;
      case FileView::Duplicates:
        visible = false;
        break;
    }
    if (visible) rows.push_back(&w);
    if (run_log) {
      switch (status) {
        case FileStatus::New:
          run_log->Add(w.FileName, LogAction::New);
          break;
        case FileStatus::Changed:
          run_log->Add(w.FileName, LogAction::Modified);
          break;
        case FileStatus::Deleted:
          run_log->Add(w.FileName, LogAction::Deleted);
          break;
        default:
          break;
      }
    }
  }
  counts = fresh;
  return rows;
}

std::vector<ProjectState::DuplicateRow> ProjectState::DuplicateRows() const {
  std::vector<DuplicateRow> rows;
  for (const auto& group : DuplicateGroups) {
    rows.push_back({group.get(), nullptr, group->FileName});
    rows.push_back({nullptr, WorkingFiles.Item(group->FileName), group->FileName});
    for (const auto& sub : group->SubFiles()) {
      rows.push_back({nullptr, WorkingFiles.Item(sub->Value), sub->Value});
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
  counts = FileCounts{};
  for (const AcceptedFile& a : accepted) {
    switch (a.status) {
      case FileStatus::Deleted:
        WorkingFiles.Remove(a.name);
        BaselineFiles.Remove(a.name);
        break;
      case FileStatus::New:
        if (FileClass* w = WorkingFiles.Item(a.name)) {
          BaselineFiles.Remove(a.name);
          BaselineFiles.Add(w->FileName, w->FileSize, w->CRC, w->FileModified, false);
          w->Tag = FileStatus::Unchanged;
          w->IsNew = false;
        }
        break;
      case FileStatus::Changed:
        if (FileClass* w = WorkingFiles.Item(a.name)) {
          w->ClearOldFile();
          w->Tag = FileStatus::Unchanged;
          // The baseline takes what was just written, not a fresh read of the file, so memory
          // and the project file agree.
          if (FileClass* b = BaselineFiles.Item(a.name)) {
            b->CRC = w->CRC;
            b->FileSize = w->FileSize;
            b->FileName = w->FileName;
            b->Tag = FileStatus::Unchanged;
          }
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace bw
