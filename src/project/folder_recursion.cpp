#include "project/folder_recursion.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/path_text.h"
#include "project/file_fingerprint.h"
#include "project/hidden_name.h"

namespace bw {
namespace {

constexpr char kSep = Separator(NativePathStyle());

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
      if ((mode == Mode::Names || !IsHiddenName(e.name)) && !excluded(e.name, false)) {
        folders[index].files.push_back(std::move(e.name));
        if (sizes) folders[index].status.push_back({e.size, e.mtime_ns, e.device, e.inode});
      }
    } else if (e.kind == EntryKind::Folder && collect_subfolders && !IsHiddenName(e.name) &&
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

struct ParallelFolderWalk::Folder {
  std::string relative;            // below the walked folder, '/' between levels; "" for it
  std::vector<uint32_t> children;  // where its sub-folders are in folders_, in listing order
  std::string names;               // its files' names back to back, in listing order
  std::vector<uint32_t> ends;      // where each name ends in `names`
  std::vector<ListedFile> status;  // what their listing told, when sizes are collected
  bool failed = false;
  std::string reason;  // why it could not be listed
};

ParallelFolderWalk::ParallelFolderWalk(FolderHandle& root, bool include_subfolders, bool sizes,
                                       const ExcludeMatcher* exclude)
    : root_(root),
      include_subfolders_(include_subfolders),
      sizes_(sizes),
      exclude_(exclude),
      prefix_(WalkPrefix(root.PathOf({}))) {}

ParallelFolderWalk::~ParallelFolderWalk() = default;

// Lists one folder into `folder`; its visible sub-folders come back in `subfolders`.
void ParallelFolderWalk::ListOne(Folder& folder, std::vector<FolderEntry>& entries) {
  FsError error;
  const std::string& relative = folder.relative;
  entries.clear();
  if (!(sizes_ ? root_.ListWithSizes(relative, entries, &error)
               : root_.List(relative, entries, &error))) {
    folder.failed = true;
    folder.reason = std::move(error.reason);
    entries.clear();
    return;
  }
  const auto excluded = [&](const std::string& name, bool is_folder) {
    return exclude_ && exclude_->Matches(Below(relative, name), is_folder);
  };
  // Room for every file at once: a folder's lists are kept until the check is over (the check
  // takes them over as they are), and a list grown by doubling would keep up to half of its room
  // unused all that time.
  size_t files = 0;
  size_t name_bytes = 0;
  for (const auto& e : entries) {
    if (e.kind != EntryKind::File) continue;
    ++files;
    name_bytes += e.name.size();
  }
  folder.names.reserve(name_bytes);
  folder.ends.reserve(files);
  if (sizes_) folder.status.reserve(files);
  size_t kept = 0;  // the sub-folders stay in `entries`, moved to its front
  size_t looked_at = 0;
  for (auto& e : entries) {
    // A folder of many entries, under many patterns, takes a while: a stop is heard within it.
    if (exclude_ && stop_ && looked_at++ % kEntriesBetweenStopLooks == 0 && stop_->Requested()) {
      entries.clear();
      return;
    }
    if (e.kind == EntryKind::File) {
      if (IsHiddenName(e.name) || excluded(e.name, false)) continue;
      folder.names += e.name;
      folder.ends.push_back(static_cast<uint32_t>(folder.names.size()));
      if (sizes_) folder.status.push_back({e.size, e.mtime_ns, e.device, e.inode});
    } else if (e.kind == EntryKind::Folder && include_subfolders_ && !IsHiddenName(e.name) &&
               !excluded(e.name, true)) {
      std::swap(entries[kept++].name, e.name);
    }
  }
  entries.resize(kept);
  if (folder.ends.size() < files) {  // hidden or excluded files made room for nothing
    folder.names.shrink_to_fit();
    folder.ends.shrink_to_fit();
    folder.status.shrink_to_fit();
  }
  files_found_.fetch_add(static_cast<int64_t>(folder.ends.size()), std::memory_order_relaxed);
}

bool ParallelFolderWalk::Run(
    unsigned threads, const StopToken& stop,
    const std::function<void(int64_t files, const std::string& folder)>& report) {
  folders_.clear();
  failures_.clear();
  stop_ = &stop;
  folders_.push_back(std::make_unique<Folder>());
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<uint32_t> waiting = {0};  // folders to list
  unsigned busy = 0;                    // workers listing one
  const Folder* latest = nullptr;       // a folder being listed, for the progress shown

  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // Counted before any starts: the first may be done before the last is made.
  unsigned running = threads;
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      std::vector<FolderEntry> entries;
      std::unique_lock<std::mutex> lock(mutex);
      for (;;) {
        changed.wait(lock, [&] { return !waiting.empty() || busy == 0 || stop.Requested(); });
        if (waiting.empty() || stop.Requested()) break;
        Folder& folder = *folders_[waiting.back()];
        waiting.pop_back();
        ++busy;
        latest = &folder;
        lock.unlock();
        ListOne(folder, entries);
        lock.lock();
        for (FolderEntry& sub : entries) {
          folder.children.push_back(static_cast<uint32_t>(folders_.size()));
          waiting.push_back(static_cast<uint32_t>(folders_.size()));
          folders_.push_back(std::make_unique<Folder>());
          folders_.back()->relative = Below(folder.relative, sub.name);
        }
        // The last one listed first: the walk goes deep, and few folders wait at a time.
        std::reverse(waiting.end() - static_cast<ptrdiff_t>(entries.size()), waiting.end());
        --busy;
        changed.notify_all();
      }
      --running;
      changed.notify_all();
    });
  }
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (!changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return running == 0; })) {
      if (latest) report(FilesFound(), FullPath(latest->relative));
    }
  }
  for (auto& w : workers) w.join();
  if (stop.Requested()) return false;

  // FolderRecursion's order: depth-first, each folder before its sub-folders, those in listing
  // order.
  std::vector<std::unique_ptr<Folder>> ordered;
  ordered.reserve(folders_.size());
  std::vector<uint32_t> pending = {0};
  while (!pending.empty()) {
    std::unique_ptr<Folder>& next = folders_[pending.back()];
    pending.pop_back();
    pending.insert(pending.end(), next->children.rbegin(), next->children.rend());
    if (next->failed) failures_.push_back({FullPath(next->relative), next->reason});
    ordered.push_back(std::move(next));
  }
  folders_ = std::move(ordered);
  return !folders_.front()->failed;
}

void ParallelFolderWalk::ForEachFile(
    const std::function<void(std::string_view path, const ListedFile& listed)>& visit) const {
  std::string path;
  // The top folder is read last.
  for (size_t i = folders_.size(); i-- > 0;) {
    const Folder& f = *folders_[i];
    path = prefix_;
    if (i != 0) {
      path += f.relative;
      path += kSep;
    }
    const size_t stem = path.size();
    uint32_t start = 0;
    for (size_t n = 0; n < f.ends.size(); ++n) {
      path.resize(stem);
      path.append(f.names, start, f.ends[n] - start);
      start = f.ends[n];
      visit(path, n < f.status.size() ? f.status[n] : ListedFile{});
    }
  }
}

void ParallelFolderWalk::TakeFiles(
    const std::function<void(std::string_view folder, std::string& names,
                             std::vector<uint32_t>& ends, std::vector<ListedFile>& status)>& take) {
  std::string text;
  // The top folder is read last.
  for (size_t i = folders_.size(); i-- > 0;) {
    std::unique_ptr<Folder> f = std::move(folders_[i]);
    folders_.pop_back();
    if (!f) continue;
    text = prefix_;
    if (i != 0) {
      text += f->relative;
      text += kSep;
    }
    if (!f->ends.empty()) take(text, f->names, f->ends, f->status);
  }
}

size_t ParallelFolderWalk::FoldersWithFiles() const {
  size_t total = 0;
  for (const auto& f : folders_) {
    if (f && !f->ends.empty()) ++total;
  }
  return total;
}

std::string ParallelFolderWalk::FullPath(const std::string& relative) const {
  if (!relative.empty()) return prefix_ + relative;
  return prefix_.size() > 1 ? prefix_.substr(0, prefix_.size() - 1) : prefix_;
}

}  // namespace bw
