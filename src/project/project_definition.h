// The settings of one open project, and the table of them indexed by window id.
#pragma once

#include <string>
#include <vector>

namespace bw {

struct ProjectDefinition {
  std::string Path;  // the watched folder
  bool IncludeSubfolders = false;
  std::string FileTypes;  // extensions separated by ";", e.g. "GIF;JPG"
  bool AllFiles = false;  // watch every file; FileTypes is ignored
  std::string TargetPath;
  std::string LastRefresh;  // stamp of the last completed check, empty if never checked
  std::string ProjectFile;  // full path of the project file
  bool Modified = false;    // results not yet saved (not stored)
  bool AbsolutePath = false;
  bool Checked = false;  // a check completed since the project was opened (not stored)
  bool SyncNew = false;
  bool SyncModified = false;
  bool SyncDelete = false;
  bool SyncAllNew = false;
  bool SyncOnlyNewer = false;
  bool SyncWarning = false;
  bool RunNow = false;
};

// Whether a file-type list is usable: not empty and without empty entries (so a doubled or
// trailing ";" is refused).
bool ValidFileTypes(const std::string& file_types);

// The open projects, indexed by window id. Storing at an id grows the table as needed.
class ProjectTable {
 public:
  ProjectDefinition& operator[](size_t window_id);
  void Store(size_t window_id, ProjectDefinition record);
  size_t Size() const { return records_.size(); }

 private:
  std::vector<ProjectDefinition> records_;
};

// The table every window and task of the program looks projects up in.
ProjectTable& Projects();

}  // namespace bw
