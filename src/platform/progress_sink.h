// Progress of long work (a check, a synchronisation) as a few callbacks passed into the engine.
// The windows forward them to the progress pane with queued signals; the command line draws a
// status line; tests record them. Every member may be called from a worker thread.
#pragma once

#include <cstdint>
#include <string>

namespace bw {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void AddTask(const std::string& /*text*/) {}
  virtual void SetFile(const std::string& /*path*/) {}
  virtual void SetMax(int64_t /*max*/) {}
  virtual void SetValue(int64_t /*value*/) {}
  // Bytes read so far in the current task (for the rate shown by the command line).
  virtual void AddBytes(int64_t /*bytes*/) {}
};

// A sink that shows nothing.
inline ProgressSink& NullProgress() {
  static ProgressSink sink;
  return sink;
}

}  // namespace bw
