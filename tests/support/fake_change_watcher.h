// Test seam: a change watcher whose events the test pushes, from any thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/change_watcher.h"

namespace bw::test {

// Stands in for the platform change watcher: nothing is watched, and each Wait returns whatever
// batch the test pushed.
class FakeChangeWatcher : public ChangeWatcher {
 public:
  // Records the folder and subfolder flag and always reports success.
  std::optional<WatchStartProblem> Start(const std::string& folder, bool subfolders) override {
    std::lock_guard<std::mutex> lock(mutex_);
    folder_ = folder;
    subfolders_ = subfolders;
    return std::nullopt;
  }
  size_t WatchedFolders() const override { return 1; }
  bool LimitReached() const override { return limit_reached; }

  // A negative timeout waits until a batch or a Wake arrives. Otherwise it waits at most the
  // timeout and may return an empty batch.
  ChangeBatch Wait(std::chrono::milliseconds timeout) override {
    std::unique_lock<std::mutex> lock(mutex_);
    auto ready = [&] { return !queue_.empty() || woken_; };
    if (timeout.count() < 0) {
      changed_.wait(lock, ready);
    } else {
      changed_.wait_for(lock, timeout, ready);
    }
    ChangeBatch batch;
    batch.woken = woken_;
    // The wake flag is consumed here, so one Wake ends only one Wait.
    woken_ = false;
    if (!queue_.empty()) {
      // Saved because the move assignment below overwrites the batch, wake flag included.
      const bool woken = batch.woken;
      batch = std::move(queue_.front());
      batch.woken = woken;
      queue_.pop_front();
    }
    return batch;
  }
  void Wake() override {
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = true;
    changed_.notify_all();
  }

  // Hands `batch` to the next Wait.
  void Push(ChangeBatch batch) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(batch));
    changed_.notify_all();
  }
  // Pushes a one-change batch marking path as written.
  void PushWritten(const std::string& path) { Push({{{path, ChangeKind::Written, false}}}); }

  // Set directly by the test and read back through LimitReached.
  bool limit_reached = false;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<ChangeBatch> queue_;
  bool woken_ = false;
  std::string folder_;
  bool subfolders_ = false;
};

}  // namespace bw::test
