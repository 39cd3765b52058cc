// Test seam: a FileSystem in front of the real one that makes chosen operations fail, so tests can
// make a folder unreadable, a file vanish between listing and reading, or a read fail half-way,
// without chmod tricks or root.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/file_system.h"

namespace bw::test {

class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner = RealFileSystem()) : inner_(inner) {}

  std::set<std::string> unlistable_folders;  // listing them fails
  std::set<std::string> vanished;            // Stat and OpenRead say "no such file"
  std::set<std::string> unreadable;          // OpenRead fails
  std::set<std::string> failing_reads;       // the first Read succeeds, the next fails
  std::set<std::string> failing_writes;      // WriteFileAtomic, RemoveFile, a move from or to
                                             // it... fail (for a folder handle's path: it takes
                                             // no new file)
  // A copy to this target fails with this reason ("No space left on device", ...) and
  // leaves the target as it was.
  std::map<std::string, std::string> failing_copies;
  // Called after each successful OpenRead.
  std::function<void(const std::string&)> on_open;
  // Called after the first block of a file was read, e.g. to change the file while it is read.
  std::function<void(const std::string&)> during_read;
  // Folder handles (and Stat by path): a lookup of these full paths fails with "Permission
  // denied", which says nothing about whether they exist (a folder that lists but cannot be
  // entered, for instance).
  std::set<std::string> unreachable;
  // Folder handles: moving the file at this full path away (MoveTo, by its old name) fails with
  // this reason, and the file stays.
  std::map<std::string, std::string> failing_moves;
  // MountId of a listed path and of every path below it gives this id (the longest listed path
  // wins), as if a volume were mounted there.
  std::map<std::string, uint64_t> mount_ids;
  // Folder handles: called with the operation ("list", "stat", "read", "open-folder", "create",
  // "create-file", "remove", "move", "copy", "probe") and the full path just before the
  // operation, e.g. to swap a folder for a link between two calls. A copy passes its target path,
  // a move the file's old path.
  std::function<void(std::string_view, const std::string&)> before_operation;
  // Folder handles: the folder at the key reports the device and inode of the folder at the value,
  // as a bind mount makes one folder appear under a second name.
  std::map<std::string, std::string> aliases;
  // Folder handles: how many copies into them are worth running at once. Above one, a
  // synchronisation copies on several threads; a copy that none of the tables above names (and
  // with no before_operation) then goes the host's checked way, any other the usual way, where
  // each of its faults applies as with one.
  unsigned concurrent_copies = 1;
  // Every thread a folder handle's copy ran on; read it once the run is over.
  std::set<std::thread::id> copy_threads;

  // The folder handles read the tables (and note the copying threads) under this lock, so they
  // may be used from several threads at once. Whoever changes a table while a run may be reading
  // it (a hook, a progress callback) holds it; the hooks are called without it.
  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }

  std::optional<FileStat> Stat(const std::string& path, std::string* why) override;
  std::unique_ptr<FileReader> OpenRead(const std::string& path, std::string* why) override;
  bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* why) override;
  bool CreateFolder(const std::string& path, std::string* why) override;
  bool RemoveFile(const std::string& path, std::string* why) override;
  std::optional<std::string> RealPath(const std::string& path, std::string* why) override;
  std::optional<uint64_t> MountId(const std::string& path, std::string* why) override;
  std::unique_ptr<FolderHandle> OpenFolderRoot(const std::string& path,
                                               FsError* error = nullptr) override;

 private:
  friend class FaultyFolder;
  bool Fails(const std::string& path, std::string* why);
  // The reader OpenRead hands out for `path`, with the hooks and failures asked for.
  std::unique_ptr<FileReader> Wrap(std::unique_ptr<FileReader> reader, const std::string& path);
  FileSystem& inner_;
  std::mutex mutex_;
};

}  // namespace bw::test
