#include "project/folder_recursion.h"

#include "platform/path_text.h"
#include "project/file_fingerprint.h"

namespace bw {
namespace {

constexpr char kSep = Separator(NativePathStyle());

bool IsHidden(const std::string& name) {
  return !name.empty() && name[0] == '.';
}

std::string Join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == kSep) return folder + name;  // the root folder
  return folder + kSep + name;
}

std::string WithSeparator(const std::string& folder) {
  if (!folder.empty() && folder.back() == kSep) return folder;
  return folder + kSep;
}

}  // namespace

FolderRecursion::FolderRecursion(FileSystem& fs) : fs_(fs) {}

bool FolderRecursion::Matches(const std::string& name, Mode mode,
                              const std::string& extension_list) const {
  if (mode == Mode::Names) {
    return extension_list.find(FileExtension(name)) != std::string::npos;
  }
  return extension_.empty() || extension_ == FileExtension(name);
}

// Lists one folder: its files are kept for the reporting pass; with collect_subfolders its
// visible sub-folders are appended after it, in listing order, each announced by SearchPath.
bool FolderRecursion::ListFolder(std::string path, Mode mode, bool collect_subfolders,
                                 std::vector<Folder>& folders, size_t index) {
  std::vector<FolderEntry> entries;
  std::string why;
  if (!fs_.ListFolder(path, entries, why)) {
    failed_folder_ = path;
    failure_reason_ = why;
    return false;
  }
  std::vector<std::string> subfolders;
  for (auto& e : entries) {
    if (e.kind == EntryKind::File) {
      if (mode == Mode::Names || !IsHidden(e.name))
        folders[index].files.push_back(std::move(e.name));
    } else if (e.kind == EntryKind::Folder && collect_subfolders && !IsHidden(e.name)) {
      if (StopRequested()) break;
      std::string sub = Join(path, e.name);
      if (listener_) listener_->SearchPath(sub);
      subfolders.push_back(std::move(sub));
    }
  }
  // Depth-first pre-order: all direct sub-folders are discovered before any is entered.
  for (auto& sub : subfolders) {
    if (StopRequested()) return false;
    folders.push_back(Folder{std::move(sub), {}});
    if (!ListFolder(folders.back().path, mode, true, folders, folders.size() - 1)) return false;
  }
  return true;
}

bool FolderRecursion::Walk(std::string folder, bool report_folders, bool include_subfolders,
                           Mode mode, const std::string& extension_list) {
  failed_folder_.clear();
  failure_reason_.clear();
  std::string top = WithoutTrailingSeparator(folder);
  std::vector<Folder> folders;
  folders.push_back(Folder{top, {}});
  if (!ListFolder(top, mode, include_subfolders, folders, 0)) return false;
  if (StopRequested()) return false;
  if (mode == Mode::Check && listener_) listener_->FileStart();

  // The top folder is read last.
  for (size_t i = folders.size(); i-- > 0;) {
    const Folder& f = folders[i];
    const std::string folder_text = WithSeparator(f.path);
    for (const std::string& name : f.files) {
      if (StopRequested()) return false;
      if (Matches(name, mode, extension_list) && listener_) {
        listener_->FileFound(Join(f.path, name), folder_text);
      }
    }
    if (mode == Mode::Check && report_folders && i != 0 && listener_) listener_->PathFound(f.path);
  }
  return !StopRequested();
}

bool FolderRecursion::RecurseFolder(std::string folder, bool report_folders,
                                    bool include_subfolders) {
  return Walk(std::move(folder), report_folders, include_subfolders, Mode::Check, {});
}

void FolderRecursion::RecurseFileNames(std::string folder, const std::string& extension_list,
                                       bool include_subfolders) {
  stop_.store(false, std::memory_order_relaxed);
  Walk(std::move(folder), false, include_subfolders, Mode::Names, extension_list);
}

bool FolderRecursion::StartSearch(std::string folder, bool report_folders) {
  if (listener_) listener_->PathStart();
  bool completed = RecurseFolder(std::move(folder), report_folders, true);
  if (listener_) listener_->FinishedSearching();
  return completed;
}

}  // namespace bw
