#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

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
};

// Temporary names are unique within the process and carry the pid, so two writers never collide.
std::string TempNameBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  auto slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + ".bwtmp-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter++);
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
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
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

  bool Rename(const std::string& from, const std::string& to, std::string* why) override {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    SetWhy(why, ErrnoText(errno));
    return false;
  }

  bool SetModifiedTime(const std::string& path, int64_t mtime_ns, std::string* why) override {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(mtime_ns / 1000000000);
    times[1].tv_nsec = static_cast<long>(mtime_ns % 1000000000);
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0) return true;
    SetWhy(why, ErrnoText(errno));
    return false;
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
