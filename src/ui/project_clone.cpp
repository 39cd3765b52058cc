/*
 * Copies a project's state for a task. The plain fields are assigned directly, while each file
 * list is rebuilt through Add, record by record. CloneWithResults builds on Clone and then adds
 * the working list and its flag.
 */
#include "ui/project_clone.h"

namespace bw {

ProjectState Clone(const ProjectState& state) {
  // The copy's baseline uses the same policy as the source's.
  ProjectState copy(state.BaselineFiles.policy());
  copy.record = state.record;
  copy.CurrentView = state.CurrentView;
  copy.counts = state.counts;
  copy.BaselineFiles.Reserve(state.BaselineFiles.Count());
  for (const FileClass& b : state.BaselineFiles) {
    if (FileClass* c =
            copy.BaselineFiles.Add(b.FileName, b.FileSize, b.CRC, b.FileModified, b.DoExist)) {
      c->Tag = b.Tag;
      c->IsDirty = b.IsDirty;
      c->IsNew = b.IsNew;
    }
  }
  return copy;
}

ProjectState CloneWithResults(const ProjectState& state) {
  ProjectState copy = Clone(state);
  copy.WorkingFiles.Reserve(state.WorkingFiles.Count());
  for (const FileClass& w : state.WorkingFiles) {
    if (FileClass* c =
            copy.WorkingFiles.Add(w.FileName, w.FileSize, w.CRC, w.FileModified, w.DoExist)) {
      *c = w;  // statuses, flags and the previous version too
    }
  }
  copy.WorkingFromCheck = state.WorkingFromCheck;
  return copy;
}

}  // namespace bw
