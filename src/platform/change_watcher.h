// Change notifications for one folder tree: the host tells which names below the folder were
// written, created, deleted or moved, so a check can look at just those instead of walking the
// whole tree. The watcher only reports names; it never reads a file.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bw {

enum class ChangeKind {
  Written,  // a file was written to and closed, or its attributes changed
  Created,  // a file or folder appeared (created, or moved in)
  Deleted,  // a file or folder went (deleted, or moved out)
};

// One name below the watched folder ('/' between levels, never empty).
struct ChangeEvent {
  std::string path;
  ChangeKind kind = ChangeKind::Written;
  bool folder = false;
};

// What one wait brought. The three troubles mean the events alone no longer tell everything that
// changed: a full check is the only sound answer.
struct ChangeBatch {
  std::vector<ChangeEvent> events;
  bool overflow = false;       // the host dropped events: its queue was full
  bool limit_reached = false;  // a new sub-folder could not be watched: the host's limit
  bool vanished = false;       // the watched folder itself was deleted, moved or unmounted
  bool woken = false;          // Wake() was called
};

// Why watching could not start.
struct WatchStartProblem {
  std::string reason;
  bool limit_reached = false;  // the host's limit of watched folders, not a fault of the folder
};

class ChangeWatcher {
 public:
  virtual ~ChangeWatcher() = default;
  // Watches `folder`, and every sub-folder when `subfolders` (hidden ones included: a file can be
  // moved out of one). Links are never followed. A sub-folder that cannot be watched because of
  // the host's limit leaves LimitReached() set; watching goes on for the others.
  virtual std::optional<WatchStartProblem> Start(const std::string& folder, bool subfolders) = 0;
  // How many folders are watched now.
  virtual size_t WatchedFolders() const = 0;
  // Some sub-folder could not be watched because of the host's limit, at the start or since.
  virtual bool LimitReached() const = 0;
  // Blocks until events come, Wake() is called, or `timeout` passes (a negative timeout waits
  // without end). Sub-folders that appear are watched before their events are returned.
  virtual ChangeBatch Wait(std::chrono::milliseconds timeout) = 0;
  // Ends a Wait in progress, or the next one, from any thread.
  virtual void Wake() = 0;
  // A descriptor that becomes readable when events are waiting (for an event loop), and one that
  // a signal handler may write an 8-byte count to in place of Wake(); -1 when there is none.
  virtual int EventFd() const { return -1; }
  virtual int WakeFd() const { return -1; }
};

// The host's watcher (inotify on Linux).
std::unique_ptr<ChangeWatcher> MakeHostChangeWatcher();

}  // namespace bw
