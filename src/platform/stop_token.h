// The stop request of one run. Whoever starts a run owns its token (the window's Cancel, the
// command line's Ctrl+C handler, the tray's Stop) and passes it in; the engine polls it at every
// stage and never clears it, so a request can never be lost between two stages.
#pragma once

#include <atomic>

namespace bw {

class StopToken {
 public:
  StopToken() = default;
  StopToken(const StopToken&) = delete;
  StopToken& operator=(const StopToken&) = delete;

  void Request() { flag_.store(true, std::memory_order_relaxed); }
  bool Requested() const { return flag_.load(std::memory_order_relaxed); }
  // For the owner only, before it starts its next run.
  void Reset() { flag_.store(false, std::memory_order_relaxed); }

 private:
  std::atomic<bool> flag_{false};
};

}  // namespace bw
