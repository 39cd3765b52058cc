// Walks a folder (optionally with its sub-folders) and reports every regular, non-hidden file to a
// listener. It holds no results: the listener decides what to do with each file. Every listing
// goes through a folder handle by the path below the walked folder, so a sub-folder swapped for a
// link is never walked into.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/path_style.h"
#include "platform/stop_token.h"
#include "project/exclude_patterns.h"

namespace bw {

// What the listing told of a reported file, when the walk collects sizes.
struct ListedFile {
  int64_t size = -1;  // -1 when unknown
  int64_t mtime_ns = 0;
  uint64_t device = 0;  // with inode: which file of the host it is (0 when unknown)
  uint64_t inode = 0;
};

// The events of a walk. Every member has an empty default, so a listener overrides what it needs.
class FolderRecursionListener {
 public:
  virtual ~FolderRecursionListener() = default;
  // A reported file: its full path, its folder with a trailing separator, and its length when
  // the walk collects sizes (-1 otherwise, or when the host could not tell it).
  virtual void FileFound(const std::string& /*path*/, const std::string& /*folder*/,
                         int64_t /*size*/) {}
  // The same report with everything the listing said of the file (its length, last-write time
  // and identity when the walk collects sizes; size -1 otherwise). Calls FileFound unless
  // overridden.
  virtual void FileListed(const std::string& path, const std::string& folder,
                          const ListedFile& listed) {
    FileFound(path, folder, listed.size);
  }
  // After the files of a sub-folder were reported, when folder reports are asked for.
  virtual void PathFound(const std::string& /*folder*/) {}
  // A sub-folder discovered while the folder list is built.
  virtual void SearchPath(const std::string& /*folder*/) {}
  virtual void PathStart() {}
  virtual void FileStart() {}
  virtual void FinishedSearching() {}
};

// A folder a walk could not list (or enter), and the system's reason.
struct FolderFailure {
  std::string folder;  // full path, without a trailing separator
  std::string reason;
};

// The text every path a walk of `folder` reports starts with: the folder without a trailing
// separator, then one separator ("/" stays "/"). A reported path is this text followed by the
// path below the folder.
std::string WalkPrefix(std::string_view folder);

// The check's walk: the files FolderRecursion::RecurseFolder reports (no extension filter, no
// folder reports), in its order, with its failures in its order, but with the folders listed on
// several threads at once, each through its own listing of the folder handle. It keeps each
// folder's names together rather than a path per file; ForEachFile hands out the paths.
class ParallelFolderWalk {
 public:
  ParallelFolderWalk(FolderHandle& root, bool include_subfolders, bool sizes,
                     const ExcludeMatcher* exclude);
  ~ParallelFolderWalk();
  ParallelFolderWalk(const ParallelFolderWalk&) = delete;
  ParallelFolderWalk& operator=(const ParallelFolderWalk&) = delete;

  // Lists everything on `threads` workers (0: one per core); the calling thread calls `report`
  // about every 100 ms with the files found so far and a folder being listed. True when the walk
  // got to its end: the folder itself was listed and `stop` did not come.
  bool Run(unsigned threads, const StopToken& stop,
           const std::function<void(int64_t files, const std::string& folder)>& report);
  // The folders that could not be listed, in the order FolderRecursion meets them.
  const std::vector<FolderFailure>& Failures() const { return failures_; }
  int64_t FilesFound() const { return files_found_.load(std::memory_order_relaxed); }
  // Each file found, in the walk's order: its full path (valid for the call) and what its
  // listing told (size -1 without sizes).
  void ForEachFile(
      const std::function<void(std::string_view path, const ListedFile& listed)>& visit) const;
  // The same files, folder by folder in the walk's order, each folder's lists handed over and
  // let go once taken, so whoever keeps them never holds two copies: the folder's path text
  // (WalkPrefix, then the path below with a separator), its names back to back (the k-th ends at
  // ends[k]) and what their listing told (empty without sizes). Nothing is left to visit after.
  // The taker may keep `names` and `ends` by moving them out.
  void TakeFiles(const std::function<void(std::string_view folder, std::string& names,
                                          std::vector<uint32_t>& ends,
                                          std::vector<ListedFile>& status)>& take);
  // How many folders hold files.
  size_t FoldersWithFiles() const;

 private:
  struct Folder;
  void ListOne(Folder& folder, std::vector<FolderEntry>& entries);
  std::string FullPath(const std::string& relative) const;

  FolderHandle& root_;
  bool include_subfolders_;
  bool sizes_;
  const ExcludeMatcher* exclude_;
  // How many entries of a folder the exclude patterns look at between two looks at the stop.
  static constexpr size_t kEntriesBetweenStopLooks = 256;
  const StopToken* stop_ = nullptr;               // the running walk's
  std::string prefix_;                            // WalkPrefix of the walked folder
  std::vector<std::unique_ptr<Folder>> folders_;  // in the order they were found, the top first
  std::vector<FolderFailure> failures_;
  std::atomic<int64_t> files_found_{0};
};

class FolderRecursion {
 public:
  explicit FolderRecursion(FileSystem& fs);

  void SetListener(FolderRecursionListener* listener) { listener_ = listener; }

  // A filter applied by the walk itself: a file is reported only when its upper-cased extension
  // equals this text exactly. Empty reports every file.
  void FileExtention(std::string extension) { extension_ = std::move(extension); }
  const std::string& FileExtention() const { return extension_; }

  // Lists with file sizes (and times and identities), so whoever reads the files next can tell how
  // much there is to read, and what it need not read again.
  void CollectSizes(bool collect) { sizes_ = collect; }

  // Files and folders the walk leaves out as if they were not there: an excluded folder is not
  // even listed. `exclude` must outlive the walk; null excludes nothing.
  void Exclude(const ExcludeMatcher* exclude) { exclude_ = exclude; }

  // Walks `folder`, opened with FileSystem::OpenFolderRoot. True when the walk got to its end: the
  // folder itself was listed and no stop came. A sub-folder that cannot be listed does not end the
  // walk: it is left out (with everything below it) and Failures() lists it. When the folder
  // itself cannot be opened or listed, Failures() holds it alone and the result is false.
  // The top folder's own files come last; the deepest, last-discovered folder's files first.
  bool RecurseFolder(std::string folder, bool report_folders, bool include_subfolders);
  // The same walk below a folder already open; reported paths start with WalkPrefix of its path.
  bool RecurseFolder(FolderHandle& root, bool report_folders, bool include_subfolders);

  // A second kind of walk: clears the stop flag, includes hidden files, and reports a file when
  // its upper-cased extension occurs anywhere in `extension_list`.
  void RecurseFileNames(std::string folder, const std::string& extension_list,
                        bool include_subfolders);

  // Ends the walk before the next file. Safe to call from any thread or from a listener.
  void StopSearching() { stop_.store(true, std::memory_order_relaxed); }
  bool StopRequested() const { return stop_.load(std::memory_order_relaxed); }

  // PathStart, a walk with sub-folders, FinishedSearching.
  bool StartSearch(std::string folder, bool report_folders);

  // The folders the last walk could not read, in the order it met them.
  const std::vector<FolderFailure>& Failures() const { return failures_; }

 private:
  struct Folder {
    std::string relative;            // below the walked folder, '/' between levels; "" for it
    std::vector<std::string> files;  // regular files, in listing order
    std::vector<ListedFile> status;  // what their listing told, when sizes are collected
    bool listed = false;
  };
  enum class Mode { Check, Names };

  bool Walk(const std::string& folder, FolderHandle* root, bool report_folders,
            bool include_subfolders, Mode mode, const std::string& extension_list);
  bool ListFolder(FolderHandle& root, Mode mode, bool collect_subfolders,
                  std::vector<Folder>& folders, size_t index);
  bool Matches(const std::string& name, Mode mode, const std::string& extension_list) const;
  // The full path of a folder of the walk, without a trailing separator.
  std::string FullPath(const std::string& relative) const;

  FileSystem& fs_;
  FolderRecursionListener* listener_ = nullptr;
  std::string extension_;
  bool sizes_ = false;
  const ExcludeMatcher* exclude_ = nullptr;
  std::atomic<bool> stop_{false};
  std::string prefix_;  // WalkPrefix of the walked folder
  std::vector<FolderFailure> failures_;
};

}  // namespace bw
