// Progress of long work (a check, a synchronisation) as a few callbacks passed into the engine.
// The windows forward them to the progress pane with queued signals; the command line draws a
// status line; tests record them. Every member may be called from a worker thread. The engine
// names stages and actions by message key; turning a key into text is the sink's business.
#pragma once

#include <cstdint>
#include <string>

namespace bw {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // A stage begins; `key` is its message key ("TXT_FILE_SEARCHING").
  virtual void AddTask(const std::string& /*key*/) {}
  virtual void SetFile(const std::string& /*path*/) {}
  // An action on a file begins; `key` is the message key of its line, whose "%FILENAME%" stands
  // for `path` ("TXT_COPYFILES"). By default only the file is reported.
  virtual void SetAction(const std::string& /*key*/, const std::string& path) { SetFile(path); }
  virtual void SetMax(int64_t /*max*/) {}
  virtual void SetValue(int64_t /*value*/) {}
  // The work of the current task once it is known: the files it goes through and their bytes.
  // Rate and time left are the sink's business (it owns the clock); the engine only counts.
  virtual void SetTotals(int64_t /*files*/, int64_t /*bytes*/) {}
  // How much of those totals the current task has done so far (not increments).
  virtual void SetDone(int64_t /*files*/, int64_t /*bytes*/) {}
};

// A sink that shows nothing.
inline ProgressSink& NullProgress() {
  static ProgressSink sink;
  return sink;
}

}  // namespace bw
