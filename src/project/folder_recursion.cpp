#include "project/folder_recursion.h"

#include "platform/path_text.h"
#include "project/file_fingerprint.h"

namespace bw {
namespace {

constexpr char kSep = Separator(NativePathStyle());

bool IsHidden(const std::string& name) {
  return !name.empty() && name[0] == '.';
}

// A path below the walked folder as a folder handle takes it.
std::string Below(const std::string& relative, const std::string& name) {
  return relative.empty() ? name : relative + '/' + name;
}

}  // namespace

std::string WalkPrefix(std::string_view folder) {
  std::string top = WithoutTrailingSeparator(folder);
  if (top.empty() || top.back() != kSep) top += kSep;
  return top;
}

FolderRecursion::FolderRecursion(FileSystem& fs) : fs_(fs) {}

bool FolderRecursion::Matches(const std::string& name, Mode mode,
                              const std::string& extension_list) const {
  if (mode == Mode::Names) {
    return extension_list.find(FileExtension(name)) != std::string::npos;
  }
  return extension_.empty() || extension_ == FileExtension(name);
}

std::string FolderRecursion::FullPath(const std::string& relative) const {
  if (!relative.empty()) return prefix_ + relative;
  return prefix_.size() > 1 ? prefix_.substr(0, prefix_.size() - 1) : prefix_;
}

// Lists one folder: its files are kept for the reporting pass; with collect_subfolders its
// visible sub-folders are appended after it, in listing order, each announced by SearchPath.
// A sub-folder that cannot be listed is noted and left out; only the walked folder itself, or a
// stop, ends the walk (false).
bool FolderRecursion::ListFolder(FolderHandle& root, Mode mode, bool collect_subfolders,
                                 std::vector<Folder>& folders, size_t index) {
  std::vector<FolderEntry> entries;
  FsError error;
  const std::string relative = folders[index].relative;
  const bool sizes = sizes_ && mode == Mode::Check;
  if (!(sizes ? root.ListWithSizes(relative, entries, &error)
              : root.List(relative, entries, &error))) {
    failures_.push_back({FullPath(relative), error.reason});
    return index != 0;
  }
  folders[index].listed = true;
  std::vector<std::string> subfolders;
  const auto excluded = [&](const std::string& name, bool is_folder) {
    return exclude_ && exclude_->Matches(Below(relative, name), is_folder);
  };
  for (auto& e : entries) {
    if (e.kind == EntryKind::File) {
      if ((mode == Mode::Names || !IsHidden(e.name)) && !excluded(e.name, false)) {
        folders[index].files.push_back(std::move(e.name));
        if (sizes) folders[index].status.push_back({e.size, e.mtime_ns, e.device, e.inode});
      }
    } else if (e.kind == EntryKind::Folder && collect_subfolders && !IsHidden(e.name) &&
               !excluded(e.name, true)) {
      if (StopRequested()) break;
      std::string sub = Below(relative, e.name);
      if (listener_) listener_->SearchPath(FullPath(sub));
      subfolders.push_back(std::move(sub));
    }
  }
  // Depth-first pre-order: all direct sub-folders are discovered before any is entered.
  for (auto& sub : subfolders) {
    if (StopRequested()) return false;
    folders.push_back(Folder{std::move(sub), {}, {}});
    if (!ListFolder(root, mode, true, folders, folders.size() - 1)) return false;
  }
  return true;
}

bool FolderRecursion::Walk(const std::string& folder, FolderHandle* root, bool report_folders,
                           bool include_subfolders, Mode mode, const std::string& extension_list) {
  failures_.clear();
  prefix_ = WalkPrefix(folder);
  std::unique_ptr<FolderHandle> opened;
  if (!root) {
    FsError error;
    opened = fs_.OpenFolderRoot(FullPath({}), &error);
    if (!opened) {
      failures_.push_back({FullPath({}), error.reason});
      return false;
    }
    root = opened.get();
  }
  std::vector<Folder> folders;
  folders.push_back(Folder{{}, {}, {}});
  if (!ListFolder(*root, mode, include_subfolders, folders, 0)) return false;
  if (StopRequested()) return false;
  if (mode == Mode::Check && listener_) listener_->FileStart();

  // The top folder is read last.
  for (size_t i = folders.size(); i-- > 0;) {
    const Folder& f = folders[i];
    const std::string folder_text = i == 0 ? prefix_ : prefix_ + f.relative + kSep;
    for (size_t n = 0; n < f.files.size(); ++n) {
      if (StopRequested()) return false;
      const std::string& name = f.files[n];
      if (Matches(name, mode, extension_list) && listener_) {
        listener_->FileListed(folder_text + name, folder_text,
                              n < f.status.size() ? f.status[n] : ListedFile{});
      }
    }
    if (mode == Mode::Check && report_folders && i != 0 && f.listed && listener_) {
      listener_->PathFound(FullPath(f.relative));
    }
  }
  return !StopRequested();
}

bool FolderRecursion::RecurseFolder(std::string folder, bool report_folders,
                                    bool include_subfolders) {
  return Walk(folder, nullptr, report_folders, include_subfolders, Mode::Check, {});
}

bool FolderRecursion::RecurseFolder(FolderHandle& root, bool report_folders,
                                    bool include_subfolders) {
  return Walk(root.PathOf({}), &root, report_folders, include_subfolders, Mode::Check, {});
}

void FolderRecursion::RecurseFileNames(std::string folder, const std::string& extension_list,
                                       bool include_subfolders) {
  stop_.store(false, std::memory_order_relaxed);
  Walk(folder, nullptr, false, include_subfolders, Mode::Names, extension_list);
}

bool FolderRecursion::StartSearch(std::string folder, bool report_folders) {
  if (listener_) listener_->PathStart();
  bool completed = RecurseFolder(std::move(folder), report_folders, true);
  if (listener_) listener_->FinishedSearching();
  return completed;
}

}  // namespace bw
