// The host's change watcher on Linux: one inotify watch per folder, found by walking the tree once
// at the start and extended as folders appear. Waiting blocks in poll() on the inotify descriptor
// and an eventfd that Wake() (or a signal handler) writes to, so an idle watcher costs nothing.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "platform/change_watcher.h"

namespace bw {
namespace {

// Written-and-closed rather than every write: a file being copied in gives one event, not one per
// block, and the check reads it once it is complete. IN_ATTRIB catches a changed time alone.
constexpr uint32_t kFolderMask = IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                 IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                 IN_ONLYDIR | IN_EXCL_UNLINK;

class InotifyWatcher : public ChangeWatcher {
 public:
  InotifyWatcher() {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  }
  ~InotifyWatcher() override {
    if (fd_ >= 0) close(fd_);
    if (wake_ >= 0) close(wake_);
  }

  std::optional<WatchStartProblem> Start(const std::string& folder, bool subfolders) override {
    if (fd_ < 0 || wake_ < 0) {
      return WatchStartProblem{std::strerror(errno), errno == EMFILE};
    }
    root_ = folder;
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
    subfolders_ = subfolders;
    // The folder the user named may be reached through a link; nothing below it is.
    root_wd_ = inotify_add_watch(fd_, root_.c_str(), kFolderMask);
    if (root_wd_ < 0) {
      const int error = errno;
      return WatchStartProblem{std::strerror(error), error == ENOSPC};
    }
    paths_[root_wd_] = std::string();
    if (subfolders_) AddTree(std::string());
    return std::nullopt;
  }

  size_t WatchedFolders() const override { return paths_.size(); }
  bool LimitReached() const override { return limit_reached_; }

  ChangeBatch Wait(std::chrono::milliseconds timeout) override {
    ChangeBatch batch;
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    const int ms = timeout.count() < 0 ? -1 : static_cast<int>(timeout.count());
    const int ready = poll(fds, 2, ms);
    if (ready <= 0) return batch;  // timed out, or a signal came (its handler set the stop)
    if (fds[1].revents & POLLIN) {
      uint64_t count;
      while (read(wake_, &count, sizeof count) > 0) {
      }
      batch.woken = true;
    }
    if (fds[0].revents & POLLIN) ReadEvents(batch);
    return batch;
  }

  void Wake() override {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wake_, &one, sizeof one);
  }
  int EventFd() const override { return fd_; }
  int WakeFd() const override { return wake_; }

 private:
  std::string FullPath(const std::string& relative) const {
    return relative.empty() ? root_ : root_ + "/" + relative;
  }
  static std::string Join(const std::string& folder, const char* name) {
    return folder.empty() ? std::string(name) : folder + "/" + name;
  }

  // Watches `relative` (already watched itself unless it is new) and every folder below it.
  // Returns false when the host's limit stopped it.
  bool AddTree(const std::string& relative) {
    std::vector<std::string> pending = {relative};
    while (!pending.empty()) {
      const std::string folder = std::move(pending.back());
      pending.pop_back();
      if (!folder.empty()) {
        const int wd =
            inotify_add_watch(fd_, FullPath(folder).c_str(), kFolderMask | IN_DONT_FOLLOW);
        if (wd < 0) {
          if (errno == ENOSPC) {
            limit_reached_ = true;
            return false;
          }
          continue;  // gone meanwhile, or not a folder any more: nothing to watch there
        }
        paths_[wd] = folder;
      }
      const int dir_fd =
          open(FullPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (dir_fd < 0) continue;
      DIR* dir = fdopendir(dir_fd);
      if (!dir) {
        close(dir_fd);
        continue;
      }
      while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        bool is_folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
          struct stat st;
          is_folder = fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        if (is_folder) pending.push_back(Join(folder, name));
      }
      closedir(dir);
    }
    return true;
  }

  // Forgets the watches of `relative` and of everything below it (moved away).
  void RemoveTree(const std::string& relative) {
    const std::string below = relative + "/";
    for (auto it = paths_.begin(); it != paths_.end();) {
      if (it->first != root_wd_ &&
          (it->second == relative || it->second.compare(0, below.size(), below) == 0)) {
        inotify_rm_watch(fd_, it->first);
        it = paths_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void ReadEvents(ChangeBatch& batch) {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) return;  // EAGAIN: all read
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        Handle(*event, batch);
      }
    }
  }

  void Handle(const inotify_event& event, ChangeBatch& batch) {
    if (event.mask & IN_Q_OVERFLOW) {
      batch.overflow = true;
      return;
    }
    if (event.wd == root_wd_ &&
        (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED))) {
      batch.vanished = true;
      return;
    }
    const auto found = paths_.find(event.wd);
    if (found == paths_.end()) return;  // a watch already forgotten
    if (event.mask & IN_IGNORED) {      // its folder went; the parent reports that
      paths_.erase(found);
      return;
    }
    if (event.len == 0) return;  // about the folder itself: its parent reports it
    const std::string path = Join(found->second, event.name);
    const bool folder = (event.mask & IN_ISDIR) != 0;
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
      if (folder && subfolders_ && !AddTree(path)) batch.limit_reached = true;
      batch.events.push_back({path, ChangeKind::Created, folder});
    } else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
      if (folder && (event.mask & IN_MOVED_FROM)) RemoveTree(path);
      batch.events.push_back({path, ChangeKind::Deleted, folder});
    } else if (!folder && (event.mask & (IN_CLOSE_WRITE | IN_ATTRIB))) {
      // A folder's own attributes say nothing about the files in it.
      batch.events.push_back({path, ChangeKind::Written, folder});
    }
  }

  int fd_ = -1;
  int wake_ = -1;
  std::string root_;
  bool subfolders_ = false;
  int root_wd_ = -1;
  bool limit_reached_ = false;
  std::unordered_map<int, std::string> paths_;  // watch → folder below the root ("" the root)
};

}  // namespace

std::unique_ptr<ChangeWatcher> MakeHostChangeWatcher() {
  return std::make_unique<InotifyWatcher>();
}

}  // namespace bw
