#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/file_system.h"

namespace bw {
namespace {

std::string ErrnoText(int err) {
  return std::strerror(err);
}

void SetWhy(std::string* why, const std::string& text) {
  if (why) *why = text;
}

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Folder;
  return EntryKind::Other;
}

FileStat StatOf(const struct stat& st) {
  FileStat out;
  out.kind = KindOf(st.st_mode);
  out.size = static_cast<int64_t>(st.st_size);
  out.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return out;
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

// Temporary names are unique within the process and carry the pid, so two writers never collide.
// A long name is shortened so the temporary name still fits the host's name limit.
std::string TempNameBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  static const pid_t kPid = ::getpid();
  constexpr size_t kNameRoom = 200;
  auto slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() > kNameRoom) name.resize(kNameRoom);
  return folder + "." + name + ".bwtmp-" + std::to_string(kPid) + "-" + std::to_string(counter++);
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

// Copies what is left of `in` to `out`, in the kernel where it can, else through a buffer.
// `err` holds the errno of a failure.
// Copies `in` to `out` in the kernel where the file system allows it, else through a buffer.
// `expected` is the source's size when it was opened: once that much has gone across the copy
// is complete (a file that grew meanwhile is caught by the caller's second look at it).
bool CopyContents(int in, int out, int64_t expected, int64_t& copied, int& err) {
  bool kernel = true;
  std::unique_ptr<char[]> buffer;
  constexpr size_t kBuffer = size_t{1} << 18;
  while (copied < expected) {
    if (kernel) {
      ssize_t n =
          ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(expected - copied), 0);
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

class PosixFileSystem final : public FileSystem {
 public:
  bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries,
                  std::string& why) override {
    entries.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
      why = ErrnoText(errno);
      return false;
    }
    const int dfd = ::dirfd(dir);
    bool ok = true;
    for (;;) {
      errno = 0;
      struct dirent* e = ::readdir(dir);
      if (!e) {
        if (errno != 0) {
          why = ErrnoText(errno);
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
          // Some file systems do not fill d_type; ask without following links.
          struct stat st;
          entry.kind = ::fstatat(dfd, n, &st, AT_SYMLINK_NOFOLLOW) == 0 ? KindOf(st.st_mode)
                                                                        : EntryKind::Other;
          break;
        }
        default:
          entry.kind = EntryKind::Other;
      }
      entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return ok;
  }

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
    const std::string temp = TempNameBeside(path);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      SetWhy(why, ErrnoText(errno));
      return false;
    }
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
      ok = false;
      err = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
      ok = false;
      err = errno;
    }
    if (!ok) {
      ::unlink(temp.c_str());
      SetWhy(why, ErrnoText(err));
    }
    return ok;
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

  bool CopyFileAtomic(const std::string& from, const std::string& to, std::string* why) override {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (in < 0) {
      SetWhy(why, errno == ELOOP ? "the source is a symbolic link" : ErrnoText(errno));
      return false;
    }
    struct stat before;
    if (::fstat(in, &before) != 0 || !S_ISREG(before.st_mode)) {
      SetWhy(why, "the source is not a regular file");
      ::close(in);
      return false;
    }
    const std::string temp = TempNameBeside(to);
    int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
      SetWhy(why, ErrnoText(errno));
      ::close(in);
      return false;
    }
    std::string failure;
    int64_t copied = 0;
    int err = 0;
    struct stat after;
    if (!CopyContents(in, out, static_cast<int64_t>(before.st_size), copied, err)) {
      failure = ErrnoText(err);
    } else if (::fstat(in, &after) != 0 || !SameVersion(before, after) ||
               copied != static_cast<int64_t>(before.st_size)) {
      failure = "the source changed while it was being copied";
    } else {
      ::fchmod(out, before.st_mode & 0777);  // a file system without modes keeps its own
      const struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
      if (::futimens(out, times) != 0) {
        failure = "the last-write time could not be kept: " + ErrnoText(errno);
      }
      // No flush per file: the caller flushes the target's file system once at the end of a
      // run (FlushFileSystem). A crash before that can cost a copy in the target, never the
      // source it came from, and the next synchronisation copies it again; a flush per replaced
      // file made an ordinary run several times slower than the copying itself.
    }
    ::close(in);
    if (::close(out) != 0 && failure.empty()) failure = ErrnoText(errno);
    if (failure.empty() && ::rename(temp.c_str(), to.c_str()) != 0) failure = ErrnoText(errno);
    if (failure.empty()) return true;
    ::unlink(temp.c_str());
    SetWhy(why, failure);
    return false;
  }

  bool FlushFileSystem(const std::string& path, std::string* why) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      SetWhy(why, ErrnoText(errno));
      return false;
    }
    const bool ok = ::syncfs(fd) == 0;
    if (!ok) SetWhy(why, ErrnoText(errno));
    ::close(fd);
    return ok;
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
};

}  // namespace

FileSystem& RealFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

std::optional<std::string> ReadWholeFile(FileSystem& fs, const std::string& path,
                                         std::string* why) {
  auto reader = fs.OpenRead(path, why);
  if (!reader) return std::nullopt;
  std::string out;
  if (auto st = reader->Stat(); st && st->size > 0) out.reserve(static_cast<size_t>(st->size));
  uint8_t buffer[1 << 16];
  for (;;) {
    int64_t n = reader->Read(buffer, sizeof buffer);
    if (n < 0) {
      if (why) *why = "read failed";
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
  }
  return out;
}

}  // namespace bw
