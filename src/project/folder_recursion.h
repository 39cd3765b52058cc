// Walks a folder (optionally with its sub-folders) and reports every regular, non-hidden file to a
// listener. It holds no results: the listener decides what to do with each file.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/path_style.h"

namespace bw {

// The walk's events. Every member has an empty default, so a listener overrides what it needs.
class FolderRecursionListener {
 public:
  virtual ~FolderRecursionListener() = default;
  // A reported file: its full path, and its folder with a trailing separator.
  virtual void FileFound(const std::string& /*path*/, const std::string& /*folder*/) {}
  // After the files of a sub-folder were reported, when folder reports are asked for.
  virtual void PathFound(const std::string& /*folder*/) {}
  // A sub-folder discovered while the folder list is built.
  virtual void SearchPath(const std::string& /*folder*/) {}
  virtual void PathStart() {}
  virtual void FileStart() {}
  virtual void FinishedSearching() {}
};

class FolderRecursion {
 public:
  explicit FolderRecursion(FileSystem& fs);

  void SetListener(FolderRecursionListener* listener) { listener_ = listener; }

  // A filter applied by the walk itself: a file is reported only when its upper-cased extension
  // equals this text exactly. Empty reports every file.
  void FileExtention(std::string extension) { extension_ = std::move(extension); }
  const std::string& FileExtention() const { return extension_; }

  // Walks `folder`. True when every folder was read to the end; false when the walk was stopped
  // or a folder could not be listed (FailedFolder() and FailureReason() then say which and why).
  // The top folder's own files come last; the deepest, last-discovered folder's files first.
  bool RecurseFolder(std::string folder, bool report_folders, bool include_subfolders);

  // A second kind of walk: clears the stop flag, includes hidden files, and reports a file when
  // its upper-cased extension occurs anywhere in `extension_list`.
  void RecurseFileNames(std::string folder, const std::string& extension_list,
                        bool include_subfolders);

  // Ends the walk before the next file. Safe to call from any thread or from a listener.
  void StopSearching() { stop_.store(true, std::memory_order_relaxed); }
  bool StopRequested() const { return stop_.load(std::memory_order_relaxed); }

  // PathStart, a walk with sub-folders, FinishedSearching.
  bool StartSearch(std::string folder, bool report_folders);

  const std::string& FailedFolder() const { return failed_folder_; }
  const std::string& FailureReason() const { return failure_reason_; }

 private:
  struct Folder {
    std::string path;                // without a trailing separator
    std::vector<std::string> files;  // regular files, in listing order
  };
  enum class Mode { Check, Names };

  bool Walk(std::string folder, bool report_folders, bool include_subfolders, Mode mode,
            const std::string& extension_list);
  bool ListFolder(std::string path, Mode mode, bool collect_subfolders,
                  std::vector<Folder>& folders, size_t index);
  bool AddSubfolders(std::vector<Folder>& folders, size_t index, Mode mode);
  bool Matches(const std::string& name, Mode mode, const std::string& extension_list) const;

  FileSystem& fs_;
  FolderRecursionListener* listener_ = nullptr;
  std::string extension_;
  std::atomic<bool> stop_{false};
  std::string failed_folder_;
  std::string failure_reason_;
};

}  // namespace bw
