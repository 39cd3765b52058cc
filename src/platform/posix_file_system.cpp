#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix_folder_resolution.h"
#include "platform/posix_status.h"
#include "platform/posix_whole_reads.h"
#include "platform/stop_token.h"
#include "platform/temporary_name.h"

namespace bw {
namespace {

std::string ErrnoText(int err) {
  return std::strerror(err);
}

void SetWhy(std::string* why, const std::string& text) {
  if (why) *why = text;
}

class PosixReader final : public FileReader {
 public:
  explicit PosixReader(int fd) : fd_(fd) {}
  ~PosixReader() override { ::close(fd_); }
  PosixReader(const PosixReader&) = delete;
  PosixReader& operator=(const PosixReader&) = delete;

  int64_t Read(uint8_t* buffer, size_t size) override {
    // A file that needs a second block is read to the end: say so, once, which lets the kernel
    // hand out larger batches (small files, most of a check, are spared the extra call).
    if (++reads_ == 2) ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return n;
      if (errno != EINTR) return -1;
    }
  }

  std::optional<FileStat> Stat() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return std::nullopt;
    return StatOf(st);
  }

 private:
  int fd_;
  int reads_ = 0;
};

std::string TempNameBeside(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return TemporaryName(path);
  return path.substr(0, slash + 1) + TemporaryName(std::string_view(path).substr(slash + 1));
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Why a copy given a stop token did not happen when the stop came.
constexpr char kCopyStopped[] = "the copy was stopped";

// Copies what is left of `in` to `out`, in the kernel where the file system allows it, else
// through a buffer. `err` holds the errno of a failure. `expected` is the source's size when it
// was opened: once that much has gone across the copy is complete (a file that grew meanwhile is
// caught by the caller's second look at it). With `stop`, the kernel gets a block at a time and
// the stop is looked at between blocks; when it came, `err` is ECANCELED, which no read, write or
// kernel copy of a regular file gives.
bool CopyContents(int in, int out, int64_t expected, int64_t& copied, int& err,
                  const StopToken* stop) {
  bool kernel = true;
  std::unique_ptr<char[]> buffer;
  constexpr size_t kBuffer = size_t{1} << 18;
  while (copied < expected) {
    if (stop && copied > 0 && stop->Requested()) {
      err = ECANCELED;
      return false;
    }
    if (kernel) {
      const int64_t left = expected - copied;
      const int64_t block = stop ? std::min(left, kCopyBlockSize) : left;
      ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(block), 0);
      if (n > 0) {
        copied += n;
        continue;
      }
      if (n == 0) {
        // The file is shorter than it was, or the file system reports 0 before the end; the
        // buffered loop settles which.
        kernel = false;
        continue;
      }
      if (errno == EINTR) continue;
      if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL ||
          errno == EPERM || errno == ETXTBSY) {
        kernel = false;  // both offsets have moved by what was copied; the loop goes on from there
        continue;
      }
      err = errno;
      return false;
    }
    if (!buffer) buffer.reset(new char[kBuffer]);
    ssize_t n = ::read(in, buffer.get(), kBuffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    if (n == 0) return true;
    if (!WriteAll(out, std::string_view(buffer.get(), static_cast<size_t>(n)))) {
      err = errno;
      return false;
    }
    copied += n;
  }
  return true;
}

bool SameVersion(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

std::atomic<bool> g_stepwise{false};

bool IsDotName(std::string_view name) {
  return name.empty() || name == "." || name == "..";
}

// Splits "a/b/c" into the parent "a/b" and the last level "c".
std::pair<std::string, std::string> SplitLast(std::string_view relative) {
  const size_t slash = relative.rfind('/');
  if (slash == std::string_view::npos) return {std::string(), std::string(relative)};
  return {std::string(relative.substr(0, slash)), std::string(relative.substr(slash + 1))};
}

bool ValidRelative(std::string_view relative) {
  if (relative.empty()) return true;
  if (relative.front() == '/') return false;
  size_t start = 0;
  for (;;) {
    const size_t slash = relative.find('/', start);
    if (IsDotName(relative.substr(start, slash - start))) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

// One level opened relative to `dir` without following a link. A link in the way fails with
// ELOOP whatever the flags (O_PATH alone would open the link itself).
int OpenLevel(int dir, const char* name, int flags, mode_t mode) {
  int fd = ::openat(dir, name, flags | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd >= 0 || errno != ENOTDIR) return fd;
  struct stat st;
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) errno = ELOOP;
  return -1;
}

int OpenStepwise(int dir, std::string_view relative, int flags, mode_t mode) {
  int current = dir;
  size_t start = 0;
  for (;;) {
    const size_t slash = relative.find('/', start);
    const std::string level(relative.substr(start, slash - start));
    if (slash == std::string_view::npos) {
      const int fd = OpenLevel(current, level.c_str(), flags, mode);
      const int err = errno;
      if (current != dir) ::close(current);
      errno = err;
      return fd;
    }
    const int next = OpenLevel(current, level.c_str(), O_PATH | O_DIRECTORY, 0);
    const int err = errno;
    if (current != dir) ::close(current);
    if (next < 0) {
      errno = err;
      return -1;
    }
    current = next;
    start = slash + 1;
  }
}

// Opens `relative` below `dir` with nothing resolved through a link; -1 with errno set on failure.
int OpenBeneath(int dir, std::string_view relative, int flags, mode_t mode = 0) {
  if (!ValidRelative(relative)) {
    errno = EXDEV;
    return -1;
  }
  if (relative.empty()) return ::openat(dir, ".", flags | O_CLOEXEC, mode);
  static std::atomic<bool> kernel_lacks_openat2{false};
  if (!g_stepwise.load(std::memory_order_relaxed) &&
      !kernel_lacks_openat2.load(std::memory_order_relaxed)) {
    const std::string path(relative);
    struct open_how how {};
    how.flags = static_cast<uint64_t>(flags | O_NOFOLLOW | O_CLOEXEC);
    if (flags & O_CREAT) how.mode = mode;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0; attempt < 8; ++attempt) {
      const long fd = ::syscall(SYS_openat2, dir, path.c_str(), &how, sizeof how);
      if (fd >= 0) return static_cast<int>(fd);
      if (errno == EAGAIN || errno == EINTR) continue;  // a rename raced the lookup
      // "Not a folder" may be a link at the end that O_PATH opened as itself; the level-by-level
      // way tells the two apart.
      if (errno == ENOTDIR) return OpenStepwise(dir, relative, flags, mode);
      if (errno != ENOSYS) return -1;
      kernel_lacks_openat2.store(true, std::memory_order_relaxed);
      break;
    }
    if (!kernel_lacks_openat2.load(std::memory_order_relaxed)) return -1;
  }
  return OpenStepwise(dir, relative, flags, mode);
}

class Fd {
 public:
  explicit Fd(int fd = -1, bool owned = true) : fd_(fd), owned_(owned) {}
  ~Fd() {
    if (fd_ >= 0 && owned_) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
  bool owned_;
};

// The folder holding `relative`'s last level, and that level's name. A name directly in `dir`
// is reached through `dir` itself, without opening anything.
Fd OpenParent(int dir, std::string_view relative, std::string& last) {
  auto [parent, name] = SplitLast(relative);
  last = std::move(name);
  if (IsDotName(last) || !ValidRelative(parent)) {
    errno = EXDEV;
    return Fd(-1);
  }
  if (parent.empty()) return Fd(dir, false);
  return Fd(OpenBeneath(dir, parent, O_PATH | O_DIRECTORY));
}

void TakeListedStatus(const struct stat& st, FolderEntry& entry) {
  const FileStat status = StatOf(st);
  entry.size = status.size;
  entry.mtime_ns = status.mtime_ns;
  entry.device = status.device;
  entry.inode = status.inode;
}

bool ListOpenFolder(int fd, std::vector<FolderEntry>& entries, int& err, bool sizes = false) {
  entries.clear();
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    err = errno;
    ::close(fd);
    return false;
  }
  const int dfd = ::dirfd(dir);
  bool ok = true;
  for (;;) {
    errno = 0;
    struct dirent* e = ::readdir(dir);
    if (!e) {
      if (errno != 0) {
        err = errno;
        ok = false;
      }
      break;
    }
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    FolderEntry entry;
    entry.name = n;
    switch (e->d_type) {
      case DT_REG:
        entry.kind = EntryKind::File;
        break;
      case DT_DIR:
        entry.kind = EntryKind::Folder;
        break;
      case DT_UNKNOWN: {
        // Some file systems do not fill d_type; ask without following links. An entry gone
        // meanwhile is left out; one whose kind cannot be told makes the listing fail, as a
        // file taken for "something else" would be taken for deleted.
        struct stat st;
        if (::fstatat(dfd, n, &st, AT_SYMLINK_NOFOLLOW) == 0) {
          entry.kind = KindOf(st.st_mode);
          if (entry.kind == EntryKind::File) TakeListedStatus(st, entry);
        } else if (errno == ENOENT) {
          continue;
        } else {
          err = errno;
          ok = false;
          continue;
        }
        break;
      }
      default:
        entry.kind = EntryKind::Other;
    }
    // A size to show, and what a quick re-check compares: a file that changes or goes meanwhile
    // is read (or missed) later.
    if (sizes && entry.kind == EntryKind::File && entry.size < 0) {
      struct stat st;
      if (::fstatat(dfd, n, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        TakeListedStatus(st, entry);
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  if (!ok) entries.clear();
  return ok;
}

// Renames without replacing anything at the new name (EEXIST then). A file system that cannot
// promise that in one call gets a hard link and the removal of the old name, which promises the
// same; one without hard links either refuses the move.
int RenameNoReplace(int from_dir, const char* from, int to_dir, const char* to) {
  if (::renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::linkat(from_dir, from, to_dir, to, 0) != 0) return -1;
  if (::unlinkat(from_dir, from, 0) != 0) {
    const int err = errno;
    ::unlinkat(to_dir, to, 0);
    errno = err;
    return -1;
  }
  return 0;
}

// The process's umask, read without changing it (umask() would, for every thread at once); -1
// when it cannot be told.
int ProcessUmask() {
  static const int mask = [] {
    FILE* status = std::fopen("/proc/self/status", "re");
    if (!status) return -1;
    int found = -1;
    char line[256];
    unsigned value = 0;
    while (std::fgets(line, sizeof line, status)) {
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        found = static_cast<int>(value & 0777);
        break;
      }
    }
    std::fclose(status);
    return found;
  }();
  return mask;
}

// Whether a file created in the folder `dir` gets the permission bits it asks for less the
// umask: true only where ACLs are known and the folder has no default ACL (which would decide
// them instead). Anything less sure is false, and the copy sets its bits afterwards.
bool CreatesUnderUmask(int dir) {
  if (ProcessUmask() < 0) return false;
  char path[48];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", dir);
  return ::getxattr(path, "system.posix_acl_default", nullptr, 0) < 0 && errno == ENODATA;
}

// Writes the open source `in` (as `before` describes it) into the new temporary `temp` in `dir`,
// with the source's permission bits and last-write time. False when the temporary could not even
// be made (nothing to remove); otherwise `failure` stays empty only when the copy is whole and the
// source did not change meanwhile, and the caller renames or removes `temp`; it is kCopyStopped
// when `stop` came between two blocks. `under_umask` says that `dir` creates files as
// CreatesUnderUmask describes: where the umask takes none of the source's bits, the temporary is
// created with them and needs no change of mode.
bool WriteTemporaryCopy(int in, const struct stat& before, int dir, const std::string& temp,
                        const StopToken* stop, std::string& failure, bool under_umask = false) {
  const mode_t wanted = before.st_mode & 0777;
  const bool created_right = under_umask && (wanted & static_cast<mode_t>(ProcessUmask())) == 0;
  const int out = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                           created_right ? wanted : 0600);
  if (out < 0) {
    failure = ErrnoText(errno);
    return false;
  }
  int64_t copied = 0;
  int err = 0;
  struct stat after;
  if (!CopyContents(in, out, static_cast<int64_t>(before.st_size), copied, err, stop)) {
    failure = stop && err == ECANCELED ? std::string(kCopyStopped) : ErrnoText(err);
  } else if (::fstat(in, &after) != 0 || !SameVersion(before, after) ||
             copied != static_cast<int64_t>(before.st_size)) {
    failure = "the source changed while it was being copied";
  } else {
    if (!created_right) ::fchmod(out, wanted);  // a file system without modes keeps its own
    const struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    if (::futimens(out, times) != 0) {
      failure = "the last-write time could not be kept: " + ErrnoText(errno);
    }
    // No flush per file: the caller flushes the target's file system once at the end of a
    // run. A crash before that can cost a copy in the target, never the source it came from,
    // and the next synchronisation copies it again; a flush per replaced file made an ordinary
    // run several times slower than the copying itself.
  }
  if (::close(out) != 0 && failure.empty()) failure = ErrnoText(errno);
  return true;
}

// Copies the open regular file `in` to `name` in the folder `dir`, through a temporary beside it
// that is renamed over `name` only when the copy is whole and the source did not change. With
// `before_replace`, an existing `name` is moved away by the hook first and nothing is renamed
// over.
bool CopyIntoFolder(int in, int dir, const std::string& name, const ReplaceHook& before_replace,
                    const StopToken* stop, std::string& failure) {
  struct stat before;
  if (::fstat(in, &before) != 0 || !S_ISREG(before.st_mode)) {
    failure = "the source is not a regular file";
    return false;
  }
  struct stat existing;
  if (::fstatat(dir, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISDIR(existing.st_mode)) {
    failure = "a folder stands where the file must go";
    return false;
  }
  const std::string temp = TemporaryName(name);
  if (!WriteTemporaryCopy(in, before, dir, temp, stop, failure)) return false;
  if (failure.empty() && before_replace &&
      ::fstatat(dir, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    // The old file leaves only now, when its successor is complete; it is not renamed over, so
    // whatever the hook did with it stays where it put it.
    FsError hook_error;
    if (S_ISDIR(existing.st_mode)) {
      failure = "a folder stands where the file must go";
    } else if (!before_replace(&hook_error)) {
      failure =
          hook_error.reason.empty() ? "the old file could not be moved away" : hook_error.reason;
    } else if (RenameNoReplace(dir, temp.c_str(), dir, name.c_str()) != 0 &&
               (errno == EEXIST || ::renameat(dir, temp.c_str(), dir, name.c_str()) != 0)) {
      // Something that took the freed name meanwhile is not replaced; a file system that can
      // promise that in neither way (no hard links either) gets the plain rename, the old file
      // being away already.
      failure =
          errno == EEXIST ? std::string("a new file took its name meanwhile") : ErrnoText(errno);
    }
    if (failure.empty()) return true;
    ::unlinkat(dir, temp.c_str(), 0);
    return false;
  }
  if (failure.empty() && ::renameat(dir, temp.c_str(), dir, name.c_str()) != 0) {
    failure = ErrnoText(errno);
  }
  if (failure.empty()) return true;
  ::unlinkat(dir, temp.c_str(), 0);
  return false;
}

// The copy of a source already open and looked at (`before`) into `name` in `dir`, through a
// temporary beside it, as CopyIntoFolder makes it, with no name looked up twice: a folder in the
// way is found by the rename that would replace it, and an existing file, with
// `before_replace`, by the rename that refuses to replace it.
bool CopyOpenInto(int in, const struct stat& before, int dir, const std::string& name,
                  const ReplaceHook& before_replace, const StopToken* stop, std::string& failure,
                  bool under_umask) {
  constexpr char kFolderInTheWay[] = "a folder stands where the file must go";
  const std::string temp = TemporaryName(name);
  if (!WriteTemporaryCopy(in, before, dir, temp, stop, failure, under_umask)) return false;
  if (failure.empty() && !before_replace) {
    if (::renameat(dir, temp.c_str(), dir, name.c_str()) != 0) {
      failure = errno == EISDIR ? std::string(kFolderInTheWay) : ErrnoText(errno);
    }
  } else if (failure.empty() && RenameNoReplace(dir, temp.c_str(), dir, name.c_str()) != 0) {
    // Something has the name: the old file leaves only now, when its successor is complete.
    struct stat existing;
    if (errno != EEXIST) {
      failure = ErrnoText(errno);
    } else if (::fstatat(dir, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISDIR(existing.st_mode)) {
      failure = kFolderInTheWay;
    } else {
      FsError hook_error;
      if (!before_replace(&hook_error)) {
        failure =
            hook_error.reason.empty() ? "the old file could not be moved away" : hook_error.reason;
      } else if (RenameNoReplace(dir, temp.c_str(), dir, name.c_str()) != 0 &&
                 (errno == EEXIST || ::renameat(dir, temp.c_str(), dir, name.c_str()) != 0)) {
        failure =
            errno == EEXIST ? std::string("a new file took its name meanwhile") : ErrnoText(errno);
      }
    }
  }
  if (failure.empty()) return true;
  ::unlinkat(dir, temp.c_str(), 0);
  return false;
}

// The error of a copy that did not happen; a stop is told apart from a failure of the disk.
FsError CopyError(const std::string& failure) {
  FsError error{failure, false};
  error.stopped = failure == kCopyStopped;
  return error;
}

class PosixFolder final : public FolderHandle {
 public:
  PosixFolder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFolder() override { ::close(fd_); }
  PosixFolder(const PosixFolder&) = delete;
  PosixFolder& operator=(const PosixFolder&) = delete;

  std::string PathOf(std::string_view relative) const override {
    if (relative.empty()) return path_;
    std::string out = path_;
    if (out.empty() || out.back() != '/') out += '/';
    out += relative;
    return out;
  }

  bool List(std::string_view relative, std::vector<FolderEntry>& entries, FsError* error) override {
    return ListBeneath(relative, entries, error, false);
  }

  bool ListWithSizes(std::string_view relative, std::vector<FolderEntry>& entries,
                     FsError* error) override {
    return ListBeneath(relative, entries, error, true);
  }

  std::optional<FileStat> Stat(std::string_view relative, FsError* error) override {
    struct stat st;
    if (relative.empty()) {
      if (::fstat(fd_, &st) != 0) {
        Fail(error, errno);
        return std::nullopt;
      }
      return StatOf(st);
    }
    std::string last;
    Fd parent = OpenParent(fd_, relative, last);
    if (!parent.ok() || ::fstatat(parent.get(), last.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      Fail(error, errno);
      return std::nullopt;
    }
    return StatOf(st);
  }

  std::unique_ptr<FileReader> OpenRead(std::string_view relative, FsError* error) override {
    // O_NONBLOCK keeps a FIFO that took a file's place from hanging the open.
    const int fd = OpenBeneath(fd_, relative, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
      Fail(error, errno);
      return nullptr;
    }
    return std::make_unique<PosixReader>(fd);
  }

  void ReadWholeFiles(std::string_view folder, std::span<const std::string_view> names,
                      bool skip_empty, std::span<uint8_t> buffer, const StopToken* stop,
                      WholeFileSink& sink) override {
    // Each file is opened relative to its own folder, opened once for all of them: nothing is
    // resolved but the one name, and a link there is not followed.
    const bool plain_names = std::all_of(names.begin(), names.end(), [](std::string_view name) {
      return !IsDotName(name) && name.find('/') == std::string_view::npos;
    });
    const Fd dir = !plain_names     ? Fd(-1)
                   : folder.empty() ? Fd(fd_, false)
                                    : Fd(OpenBeneath(fd_, folder, O_PATH | O_DIRECTORY));
    if (!dir.ok()) {
      // Each file then fails (or is read) exactly as it would alone.
      return FolderHandle::ReadWholeFiles(folder, names, skip_empty, buffer, stop, sink);
    }
    ReadFilesAt(dir.get(), names, skip_empty, buffer, stop, sink);
  }

  std::unique_ptr<FolderHandle> OpenFolder(std::string_view relative, FsError* error) override {
    const int fd = OpenBeneath(fd_, relative, O_PATH | O_DIRECTORY);
    if (fd < 0) {
      Fail(error, errno);
      return nullptr;
    }
    return std::make_unique<PosixFolder>(fd, PathOf(relative));
  }

  bool CreateFolder(std::string_view relative, FsError* error, bool owner_only) override {
    std::string last;
    Fd parent = OpenParent(fd_, relative, last);
    if (!parent.ok() || ::mkdirat(parent.get(), last.c_str(), owner_only ? 0700 : 0777) != 0) {
      Fail(error, errno);
      return false;
    }
    return true;
  }

  bool CreateFileExclusive(std::string_view relative, std::string_view bytes,
                           FsError* error) override {
    std::string last;
    Fd parent = OpenParent(fd_, relative, last);
    const int fd = parent.ok()
                       ? ::openat(parent.get(), last.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                       : -1;
    if (fd < 0) {
      const int err = errno;
      Fail(error, err);
      if (error) error->exists = err == EEXIST;
      return false;
    }
    bool ok = WriteAll(fd, bytes);
    int err = errno;
    if (::close(fd) != 0 && ok) {
      ok = false;
      err = errno;
    }
    if (ok) return true;
    ::unlinkat(parent.get(), last.c_str(), 0);  // a half-written file is no use to anyone
    Fail(error, err);
    return false;
  }

  bool MoveTo(std::string_view relative, FolderHandle& to, std::string_view to_relative,
              FsError* error) override {
    auto* destination = dynamic_cast<PosixFolder*>(&to);
    if (!destination) {
      if (error) *error = FsError{"the destination lies on another kind of file system", false};
      return false;
    }
    std::string last;
    Fd parent = OpenParent(fd_, relative, last);
    if (!parent.ok()) {
      Fail(error, errno);
      return false;
    }
    std::string to_last;
    Fd to_parent = OpenParent(destination->fd_, to_relative, to_last);
    if (!to_parent.ok()) {
      Fail(error, errno);
      if (error) error->missing = false;  // the file itself was not looked at
      return false;
    }
    if (RenameNoReplace(parent.get(), last.c_str(), to_parent.get(), to_last.c_str()) == 0) {
      return true;
    }
    const int err = errno;
    Fail(error, err);
    if (!error) return false;
    if (err == EXDEV) error->reason = "it would have to cross to another file system";
    if (err == EEXIST || err == ENOTEMPTY) {
      error->exists = true;
      error->reason = "something already has the new name";
    }
    return false;
  }

  bool RemoveFile(std::string_view relative, FsError* error) override {
    std::string last;
    Fd parent = OpenParent(fd_, relative, last);
    if (!parent.ok() || ::unlinkat(parent.get(), last.c_str(), 0) != 0) {
      Fail(error, errno);
      return false;
    }
    return true;
  }

  bool CopyFileFrom(FolderHandle& from, std::string_view from_relative, std::string_view relative,
                    FsError* error, const ReplaceHook& before_replace,
                    const StopToken* stop) override {
    auto* source = dynamic_cast<PosixFolder*>(&from);
    if (!source) {
      if (error) *error = FsError{"the source lies on another kind of file system", false};
      return false;
    }
    Fd in(OpenBeneath(source->fd_, from_relative, O_RDONLY | O_NONBLOCK));
    if (!in.ok()) {
      Fail(error, errno);
      if (error && !error->missing) error->reason = "the source: " + error->reason;
      return false;
    }
    std::string last;
    Fd parent = OpenParent(fd_, relative, last);
    if (!parent.ok()) {
      Fail(error, errno);
      return false;
    }
    std::string failure;
    if (CopyIntoFolder(in.get(), parent.get(), last, before_replace, stop, failure)) return true;
    if (error) *error = CopyError(failure);
    return false;
  }

  CheckedCopy CopyCheckedFrom(FolderHandle& from, std::string_view from_relative,
                              std::string_view relative, const CopyExpectation& expected,
                              FsError* error, const ReplaceHook& before_replace,
                              const StopToken* stop) override {
    auto* source = dynamic_cast<PosixFolder*>(&from);
    if (!source) return CheckedCopy::NotTried;
    // Every way this can go wrong before a byte is written is left to the usual way, which
    // tells them apart (gone, a link, something else, changed) as it always did.
    Fd in(OpenBeneath(source->fd_, from_relative, O_RDONLY | O_NONBLOCK));
    struct stat before;
    if (!in.ok() || ::fstat(in.get(), &before) != 0 || !S_ISREG(before.st_mode) ||
        static_cast<int64_t>(before.st_size) != expected.size) {
      return CheckedCopy::NotTried;
    }
    const int64_t mtime_ns =
        static_cast<int64_t>(before.st_mtim.tv_sec) * 1000000000 + before.st_mtim.tv_nsec;
    if (expected.same_time && !expected.same_time(mtime_ns)) return CheckedCopy::NotTried;
    const int64_t ctime_ns =
        static_cast<int64_t>(before.st_ctim.tv_sec) * 1000000000 + before.st_ctim.tv_nsec;
    if (expected.untouched && !expected.untouched(mtime_ns, ctime_ns)) {
      return CheckedCopy::NotTried;
    }
    std::string last;
    Fd parent = OpenParent(fd_, relative, last);
    if (!parent.ok()) return CheckedCopy::NotTried;
    // A name directly in this folder: how it creates files is looked at once per handle.
    bool under_umask = false;
    if (parent.get() == fd_) {
      int known = creates_under_umask_.load(std::memory_order_relaxed);
      if (known < 0) {
        known = CreatesUnderUmask(fd_) ? 1 : 0;
        creates_under_umask_.store(known, std::memory_order_relaxed);
      }
      under_umask = known == 1;
    }
    std::string failure;
    if (CopyOpenInto(in.get(), before, parent.get(), last, before_replace, stop, failure,
                     under_umask)) {
      return CheckedCopy::Done;
    }
    if (error) *error = CopyError(failure);
    return CheckedCopy::Failed;
  }

  unsigned ConcurrentCopies() const override {
    // Copies of small files wait on the kernel as much as they work: one more than the cores.
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores + 1, 2u, 9u);
  }

  bool Flush(FsError* error) override {
    Fd fd(::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.ok() || ::syncfs(fd.get()) != 0) {
      Fail(error, errno);
      return false;
    }
    return true;
  }

  bool CanCreateFiles(FsError* error) override {
    const std::string probe = TemporaryName("probe");
    const int fd =
        ::openat(fd_, probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      Fail(error, errno);
      return false;
    }
    ::close(fd);
    ::unlinkat(fd_, probe.c_str(), 0);
    return true;
  }

 private:
  bool ListBeneath(std::string_view relative, std::vector<FolderEntry>& entries, FsError* error,
                   bool sizes) {
    const int fd = OpenBeneath(fd_, relative, O_RDONLY | O_DIRECTORY);
    int err = errno;
    if (fd < 0 || !ListOpenFolder(fd, entries, err, sizes)) {
      Fail(error, err);
      return false;
    }
    return true;
  }

  int fd_;
  std::string path_;
  // Whether files created here get their bits less the umask (CreatesUnderUmask): -1 not
  // looked at yet. Copies on several threads may look at once; they find the same.
  std::atomic<int> creates_under_umask_{-1};
};

std::string FolderPart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// Where `path` leads when its last level is a link (followed to the end, a relative link from the
// link's own folder); `path` itself when it is not a link. A dangling link leads to the file it
// names, which a save then creates.
std::string FinalTarget(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return current;
    target.resize(static_cast<size_t>(n));
    const auto slash = current.find_last_of('/');
    current = target.front() == '/' || slash == std::string::npos
                  ? target
                  : current.substr(0, slash + 1) + target;
  }
  return current;
}

// After a rename, the folder's entry is what must reach the disk for the new file to survive a
// crash.
void FlushFolderOf(const std::string& path) {
  const int fd = ::open(FolderPart(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// What a killed save left beside `path` goes once a later save there succeeds.
void ClearStaleTemporariesBeside(const std::string& path) {
  const std::string folder = FolderPart(path);
  const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  PosixFolder posix(fd, folder);
  FolderHandle& handle = posix;
  std::vector<FolderEntry> entries;
  if (handle.List("", entries)) RemoveStaleTemporaries(handle, "", entries);
}

class PosixFileSystem final : public FileSystem {
 public:
  std::optional<FileStat> Stat(const std::string& path, std::string* why) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      SetWhy(why, ErrnoText(errno));
      return std::nullopt;
    }
    return StatOf(st);
  }

  std::unique_ptr<FileReader> OpenRead(const std::string& path, std::string* why) override {
    // Links are followed (a project or settings file may be one); the walk never reports links.
    // O_NONBLOCK keeps a FIFO that took a file's place from hanging the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      SetWhy(why, ErrnoText(errno));
      return nullptr;
    }
    return std::make_unique<PosixReader>(fd);
  }

  bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* why) override {
    // A file the user reached through a link is written where the link leads, so the link stays
    // a link and the real file is the one that changes.
    const std::string real = FinalTarget(path);
    struct stat old;
    const bool replaces = ::stat(real.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const std::string temp = TempNameBeside(real);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      SetWhy(why, ErrnoText(errno));
      return false;
    }
    if (replaces) {
      // The owner first: changing it may clear set-id bits the mode then puts back. Only an
      // owner this process may give is given; a file someone else owns stays readable as before.
      if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        (void)::fchown(fd, old.st_uid, old.st_gid);
      }
      ::fchmod(fd, old.st_mode & 07777);
    }
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
      ok = false;
      err = errno;
    }
    if (ok && ::rename(temp.c_str(), real.c_str()) != 0) {
      ok = false;
      err = errno;
    }
    if (!ok) {
      ::unlink(temp.c_str());
      SetWhy(why, ErrnoText(err));
      return false;
    }
    FlushFolderOf(real);
    ClearStaleTemporariesBeside(real);
    return true;
  }

  bool CreateFolder(const std::string& path, std::string* why) override {
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    SetWhy(why, ErrnoText(errno));
    return false;
  }

  bool RemoveFile(const std::string& path, std::string* why) override {
    if (::unlink(path.c_str()) == 0) return true;
    SetWhy(why, ErrnoText(errno));
    return false;
  }

  std::optional<std::string> RealPath(const std::string& path, std::string* why) override {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) {
      SetWhy(why, ErrnoText(errno));
      return std::nullopt;
    }
    std::string out(resolved);
    ::free(resolved);
    return out;
  }

  std::optional<uint64_t> MountId(const std::string& path, std::string* why) override {
    struct statx stx {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_MNT_ID, &stx) == 0) {
      if (stx.stx_mask & STATX_MNT_ID) return stx.stx_mnt_id;
      // An older kernel: two mounts of one device cannot be told apart, which is what a rename
      // between them needs, so the device stands in.
      return (static_cast<uint64_t>(stx.stx_dev_major) << 32) | stx.stx_dev_minor;
    }
    if (errno != ENOSYS) {
      SetWhy(why, ErrnoText(errno));
      return std::nullopt;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
      SetWhy(why, ErrnoText(errno));
      return std::nullopt;
    }
    return static_cast<uint64_t>(st.st_dev);
  }

  std::unique_ptr<FolderHandle> OpenFolderRoot(const std::string& path, FsError* error) override {
    const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      Fail(error, errno);
      return nullptr;
    }
    return std::make_unique<PosixFolder>(fd, path);
  }
};

}  // namespace

void UseStepwiseResolution(bool stepwise) {
  g_stepwise.store(stepwise, std::memory_order_relaxed);
}

FileSystem& RealFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace bw
