// The window-side effects of a synchronisation task that are not progress: the command states,
// the status-bar description and the end of the task. The windows implement it; the command line
// and tests leave it at the do-nothing default.
#pragma once

#include <string>

namespace bw {

class SyncStatusSink {
 public:
  virtual ~SyncStatusSink() = default;
  // 1: a project is open and idle; 2: work is running.
  virtual void UpdateCommandStates(int /*mode*/) {}
  // Shows `text` in the status bar's description pane, or empties it when `visible` is false.
  virtual void SetStatusText(bool /*visible*/, const std::string& /*text*/) {}
  // The task is over: the progress pane closes.
  virtual void EndRun() {}
};

inline SyncStatusSink& NullSyncStatus() {
  static SyncStatusSink sink;
  return sink;
}

}  // namespace bw
