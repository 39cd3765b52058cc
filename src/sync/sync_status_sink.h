// The status-bar description of a synchronisation task, apart from its progress. The windows
// implement it; the command line and tests leave it at the do-nothing default.
#pragma once

#include <string>

namespace bw {

class SyncStatusSink {
 public:
  virtual ~SyncStatusSink() = default;
  // Shows the text of message key `key` in the status bar's description pane, or empties it when
  // `visible` is false.
  virtual void SetStatusText(bool /*visible*/, const std::string& /*key*/) {}
};

inline SyncStatusSink& NullSyncStatus() {
  static SyncStatusSink sink;
  return sink;
}

}  // namespace bw
