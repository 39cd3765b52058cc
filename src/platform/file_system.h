// The disk behind one seam: the engine lists, stats, reads, writes, copies and deletes
// only through FileSystem, so tests can put a fake or an error-injecting decorator in front of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

class StopToken;

// Only regular files are ever reported as files; links, devices and sockets are "Other" and never
// followed, so a link loop cannot hang a walk.
enum class EntryKind { File, Folder, Other };

struct FolderEntry {
  std::string name;
  EntryKind kind = EntryKind::Other;
  int64_t size = -1;  // a file's length when the listing was asked for it; -1 when unknown
  // With the size, from the same look at the file: its last-write time (nanoseconds since the
  // Unix epoch) and which file of the host it is (0 when unknown).
  int64_t mtime_ns = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
};

struct FileStat {
  EntryKind kind = EntryKind::Other;
  int64_t size = 0;
  int64_t mtime_ns = 0;  // last-write time, nanoseconds since the Unix epoch
  // Last change of the file or of its status, which a write moves and nobody can set back as a
  // last-write time can be (0 when unknown).
  int64_t ctime_ns = 0;
  // Together they name one file or folder of the host, whatever path reaches it (0 when unknown).
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t mode = 0;   // permission bits with the set-id and sticky bits (07777)
  uint32_t owner = 0;  // the owning user's id
};

// Why an operation on a folder handle failed. `missing` is set only when the system said the
// thing does not exist: every other failure (no access, a link on the way, a name too long) says
// nothing about whether it exists, and must never be taken for a deletion.
struct FsError {
  std::string reason;
  bool missing = false;
  // Set only when a move or an exclusive creation found something already at the new name.
  bool exists = false;
  // Set only when a copy gave up because its stop was requested: nothing was left behind and
  // the target is as it was. Not a failure of the disk.
  bool stopped = false;
};

// Called by a copy just before its finished temporary takes the place of an existing target:
// moves the old file out of the way (to a trash, say). False, with the error set, stops the copy.
using ReplaceHook = std::function<bool(FsError* error)>;

// A copy given a stop token looks at it after each block of at most this many bytes, never
// before the first: a stop ends a large copy under way within a block, and a copy begun of a file
// of one block is finished.
inline constexpr int64_t kCopyBlockSize = int64_t{4} << 20;

// What a copy expects of its source, compared on the opened file before a byte is copied.
struct CopyExpectation {
  int64_t size = 0;
  // Whether the source's last-write time is the one the caller knows.
  std::function<bool(int64_t mtime_ns)> same_time;
  // Whether the source's last-write and status change times say nobody changed it since the
  // caller's last look; when it says no, the caller looks at the source itself.
  std::function<bool(int64_t mtime_ns, int64_t ctime_ns)> untouched;
};

// How CopyCheckedFrom ended.
enum class CheckedCopy {
  Done,
  Failed,    // tried, and the error says why; the target is as it was
  NotTried,  // nothing written: the caller looks at the source itself and copies the usual way
};

// A file opened for reading. Read returns the byte count, 0 at the end, -1 on failure.
class FileReader {
 public:
  virtual ~FileReader() = default;
  virtual int64_t Read(uint8_t* buffer, size_t size) = 0;
  // Status of the open file (not of whatever the path names now).
  virtual std::optional<FileStat> Stat() = 0;
};

// How FolderHandle::ReadWholeFiles ended for one file.
enum class WholeRead : uint8_t {
  Read,          // read to the end, and it did not change meanwhile (an empty file is not read)
  Missing,       // the system said it does not exist
  NotOpened,     // it could not be opened; the error tells why
  NotAFile,      // it opened, but is no longer a regular file
  NoStatus,      // it opened, but its status could not be read
  SkippedEmpty,  // an empty regular file, left unread as asked
  Cut,           // it could not be read to the end
  Changed,       // its size or time moved while it was read, or its bytes were not its size
  Stopped,       // the stop came while it was read
};

// Receives what FolderHandle::ReadWholeFiles reads. The blocks of one file come in order; the
// files may come one after another or interleaved, so each call names its file by index.
class WholeFileSink {
 public:
  virtual ~WholeFileSink() = default;
  virtual void Block(size_t index, const uint8_t* data, size_t size) = 0;
  // Once per file, after its last block. `status`: of the open file, or when it could not be
  // opened, of its name (null when unknown). `error`: why it could not be opened (NotOpened).
  virtual void Done(size_t index, WholeRead end, const FileStat* status, const FsError& error) = 0;
};

// An open folder. Every name given to it is a relative path below it ("a/b/c.txt": '/' between
// levels, no empty level, no "." or ".."); "" is the folder itself. Nothing is ever resolved
// through a symbolic link, on the way or at the end, and the handle stays on the folder it opened
// whatever later happens to the folder's name: a level swapped for a link makes the operation fail,
// it never carries it somewhere else. Safe to use from several threads at once.
class FolderHandle {
 public:
  virtual ~FolderHandle() = default;
  // The path the folder was opened by, for messages; `relative` joined to it with the separator.
  virtual std::string PathOf(std::string_view relative) const = 0;

  // The entries of `relative` (a folder) without "." and "..", in the order the host returns them.
  virtual bool List(std::string_view relative, std::vector<FolderEntry>& entries,
                    FsError* error = nullptr) = 0;
  // List, with the length, last-write time and identity of each file where the host gives them
  // (a check tells its byte total before it reads, and a quick re-check decides what it need not
  // read). A file whose status cannot be read keeps the size -1.
  virtual bool ListWithSizes(std::string_view relative, std::vector<FolderEntry>& entries,
                             FsError* error = nullptr) {
    return List(relative, entries, error);
  }
  // Status of `relative`; a link is reported as itself (EntryKind::Other).
  virtual std::optional<FileStat> Stat(std::string_view relative, FsError* error = nullptr) = 0;
  virtual std::unique_ptr<FileReader> OpenRead(std::string_view relative,
                                               FsError* error = nullptr) = 0;
  // Reads the files `names` (each one level, no separator) of the folder `folder` below this one
  // ("" for this one) whole, in blocks of `buffer`, and tells `sink` every block and how each
  // file ended, as reading each by OpenRead would: opened (a link is not followed), the status of
  // the open file, its blocks up to its size, its status again, which must still show that size
  // and time. A file that cannot be opened for a reason other than "does not exist" is looked at
  // by name, so an empty file is still known as one. With `skip_empty` an empty file is not read.
  // Polls `stop` between blocks; after a stop the files not begun are not reported. This one
  // works through OpenRead and Stat; a host may reach the files faster, relative to the folder.
  virtual void ReadWholeFiles(std::string_view folder, std::span<const std::string_view> names,
                              bool skip_empty, std::span<uint8_t> buffer, const StopToken* stop,
                              WholeFileSink& sink);
  // A handle on the folder `relative`; a folder that can be entered but not listed opens too.
  virtual std::unique_ptr<FolderHandle> OpenFolder(std::string_view relative,
                                                   FsError* error = nullptr) = 0;
  // Creates the one missing folder `relative` (its parent must exist); `owner_only` gives it no
  // access for anyone but its owner (0700), as a trash folder needs.
  virtual bool CreateFolder(std::string_view relative, FsError* error = nullptr,
                            bool owner_only = false) = 0;
  // Creates the file `relative` holding `bytes`, readable by its owner only; fails (error->exists)
  // when anything, a link included, already has that name, so two writers never share one.
  virtual bool CreateFileExclusive(std::string_view relative, std::string_view bytes,
                                   FsError* error = nullptr) = 0;
  // Removes the file (or link) `relative`; never a folder.
  virtual bool RemoveFile(std::string_view relative, FsError* error = nullptr) = 0;
  // Moves the file (or link) `relative` to `to_relative` below `to`, which must lie on the same
  // file system; never replaces anything there (error->exists). The name is moved, not what a
  // link points to.
  virtual bool MoveTo(std::string_view relative, FolderHandle& to, std::string_view to_relative,
                      FsError* error = nullptr) = 0;
  // Copies the regular file `from_relative` of `from` (a link is not followed) to `relative`
  // here, through a temporary beside it (TemporaryName), with the source's permission bits and
  // last-write time, and renames it over the old file only when the copy is whole and the source
  // did not change meanwhile: a failed or interrupted copy never leaves a truncated file where a
  // good one was. Flushing is left to one Flush at the end of a run. A folder at `relative` is
  // never replaced. With `before_replace`, an existing target is not renamed over: the hook is
  // called once the temporary is complete and moves the old file away; when it fails the copy
  // fails, the temporary goes and the old target stays. With `stop`, a stop requested while the
  // bytes go across (kCopyBlockSize) ends the copy there: the temporary goes, the target stays,
  // and error->stopped says so.
  virtual bool CopyFileFrom(FolderHandle& from, std::string_view from_relative,
                            std::string_view relative, FsError* error = nullptr,
                            const ReplaceHook& before_replace = {},
                            const StopToken* stop = nullptr) = 0;
  // CopyFileFrom for a source that must still be what the caller saw, looked at once through the
  // file the copy reads: a regular file of `expected`'s size and time. NotTried, with nothing
  // written, when the source cannot be opened, is something else or differs, and by default: the
  // caller then looks at the source on its own and calls CopyFileFrom, which tells every case
  // apart as it always did. A stop ends it as it ends CopyFileFrom (Failed, error->stopped).
  virtual CheckedCopy CopyCheckedFrom(FolderHandle& /*from*/, std::string_view /*from_relative*/,
                                      std::string_view /*relative*/,
                                      const CopyExpectation& /*expected*/, FsError* /*error*/,
                                      const ReplaceHook& /*before_replace*/,
                                      const StopToken* /*stop*/ = nullptr) {
    return CheckedCopy::NotTried;
  }
  // How many copies into this folder are worth running at once; one by default, the way the
  // tests' seams expect their operations. Above one, CopyCheckedFrom is what they run.
  virtual unsigned ConcurrentCopies() const { return 1; }
  // Writes everything still cached for the file system that holds this folder to disk.
  virtual bool Flush(FsError* error = nullptr) = 0;
  // Whether a new file can be made here: creates an empty temporary and removes it again, so a
  // read-only mount or a folder without write access is found before any real work starts.
  virtual bool CanCreateFiles(FsError* error = nullptr) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Status of a path; a symbolic link is reported as itself, never followed.
  virtual std::optional<FileStat> Stat(const std::string& path, std::string* why = nullptr) = 0;
  virtual std::unique_ptr<FileReader> OpenRead(const std::string& path,
                                               std::string* why = nullptr) = 0;

  // Writes `bytes` to a temporary file beside `path` and renames it over `path`, so a failed or
  // interrupted write never destroys what was there.
  virtual bool WriteFileAtomic(const std::string& path, std::string_view bytes,
                               std::string* why = nullptr) = 0;
  virtual bool CreateFolder(const std::string& path, std::string* why = nullptr) = 0;
  virtual bool RemoveFile(const std::string& path, std::string* why = nullptr) = 0;
  // The absolute path with every symbolic link, "." and ".." resolved; nullopt when the path does
  // not exist. Lets two folder names be recognised as the same folder, or one inside the other.
  virtual std::optional<std::string> RealPath(const std::string& path,
                                              std::string* why = nullptr) = 0;
  // Which mount holds `path` (links followed): the mount id where the host tells it, else the
  // device. Two paths with the same answer lie on one volume, and a file moves between them by a
  // rename.
  virtual std::optional<uint64_t> MountId(const std::string& path, std::string* why = nullptr) = 0;
  // Opens the folder `path` as the root of a walk or a synchronisation. Links in `path` itself are
  // followed (the user named it); nothing below it ever is.
  virtual std::unique_ptr<FolderHandle> OpenFolderRoot(const std::string& path,
                                                       FsError* error = nullptr) = 0;
};

// The host's real file system.
FileSystem& RealFileSystem();

// How much of a file ReadFileInPieces hands over at a time.
inline constexpr size_t kFilePieceSize = size_t{256} << 10;

// Reads the file `path` from its start to its end, handing `take` a piece of at most
// kFilePieceSize bytes at a time, so a reader of a large file never needs it whole; `take`
// returns false to stop early, which is no failure. `sized`, when given, first learns the open
// file's length (a caller that keeps every piece makes room once). False when the file cannot be
// opened (`why`: the system's reason) or a read fails (`why`: "read failed").
bool ReadFileInPieces(FileSystem& fs, const std::string& path,
                      const std::function<bool(std::string_view piece)>& take,
                      std::string* why = nullptr,
                      const std::function<void(int64_t size)>& sized = {});

// Reads a whole file; nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(FileSystem& fs, const std::string& path,
                                         std::string* why = nullptr);

}  // namespace bw
