#include "sync/copy_pool.h"

#include <algorithm>

namespace bw {

CopyPool::CopyPool(unsigned threads) {
  threads = std::max(threads, 1u);
  // Enough in flight to keep every thread busy while the submitting thread reports, and few
  // enough that a stop still ends after a window's worth.
  window_ = 8 * size_t{threads};
  low_ = window_ / 2;
  batch_ = 2 * size_t{threads};
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

CopyPool::~CopyPool() {
  Stop();
}

CopyPool::Ticket CopyPool::Submit(Job job) {
  pending_.push_back(std::move(job));
  const Ticket ticket = submitted_++;
  if (pending_.size() >= batch_) Publish();
  return ticket;
}

void CopyPool::Publish() {
  if (pending_.empty()) return;
  size_t wake = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Job& job : pending_) {
      queue_.push_back(std::move(job));
      done_.push_back(false);
    }
    published_ += pending_.size();
    wake = std::min<size_t>(idle_, pending_.size());
  }
  pending_.clear();
  if (wake == 1) {
    work_cv_.notify_one();
  } else if (wake > 1) {
    work_cv_.notify_all();
  }
}

bool CopyPool::Finished(Ticket ticket) {
  std::lock_guard<std::mutex> lock(mutex_);
  return FinishedLocked(ticket);
}

void CopyPool::Wait(Ticket ticket) {
  Publish();
  std::unique_lock<std::mutex> lock(mutex_);
  while (!FinishedLocked(ticket)) {
    waiting_ = Waiting::Ticket;
    waited_ = ticket;
    done_cv_.wait(lock);
  }
  waiting_ = Waiting::Nothing;
}

bool CopyPool::Full() {
  std::lock_guard<std::mutex> lock(mutex_);
  return published_ - finished_ + pending_.size() >= window_;
}

void CopyPool::WaitForRoom() {
  // What is kept back goes out first; the caller's own job may be among it.
  if (!pending_.empty()) {
    Publish();
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  while (published_ - finished_ > low_) {
    waiting_ = Waiting::Room;
    done_cv_.wait(lock);
  }
  waiting_ = Waiting::Nothing;
}

void CopyPool::WaitAll() {
  Publish();
  std::unique_lock<std::mutex> lock(mutex_);
  while (finished_ != published_) {
    waiting_ = Waiting::All;
    done_cv_.wait(lock);
  }
  waiting_ = Waiting::Nothing;
}

void CopyPool::Stop() {
  Publish();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  work_cv_.notify_all();
  // The threads leave only once the queue is empty.
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

bool CopyPool::FinishedLocked(Ticket ticket) const {
  if (ticket < first_open_) return true;
  return ticket < published_ && done_[ticket - first_open_];
}

void CopyPool::MarkFinished(Ticket ticket) {
  done_[ticket - first_open_] = true;
  while (!done_.empty() && done_.front()) {
    done_.pop_front();
    ++first_open_;
  }
  ++finished_;
}

bool CopyPool::Wanted(Ticket finished) const {
  switch (waiting_) {
    case Waiting::Ticket:
      return finished == waited_;
    case Waiting::Room:
      return published_ - finished_ <= low_;
    case Waiting::All:
      return finished_ == published_;
    case Waiting::Nothing:
      break;
  }
  return false;
}

// Takes jobs one at a time; the lock that marks one finished also takes the next.
void CopyPool::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  bool ran = false;
  Ticket ticket = 0;
  for (;;) {
    if (ran) {
      MarkFinished(ticket);
      if (Wanted(ticket)) done_cv_.notify_one();
      ran = false;
    }
    if (!closing_ && queue_.empty()) {
      ++idle_;
      work_cv_.wait(lock, [this] { return closing_ || !queue_.empty(); });
      --idle_;
    }
    if (queue_.empty()) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    ticket = taken_++;
    lock.unlock();
    job();
    // The job's captures go before it counts as finished: whoever learns that may free them.
    job = nullptr;
    lock.lock();
    ran = true;
  }
}

}  // namespace bw
