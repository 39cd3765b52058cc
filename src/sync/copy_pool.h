// The threads a synchronisation copies on: jobs are handed out a batch at a time and the caller
// is woken only for what it waits for, so a run of many small copies costs few wake-ups.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace bw {

// One thread submits jobs and waits for them (the executor's); the pool's threads run them, in
// the order they were submitted, each exactly once. A job's effects are seen by whoever learns it
// has finished (Finished, Wait, WaitForRoom, WaitAll).
class CopyPool {
 public:
  // Jobs are numbered from 0 in the order they are submitted.
  using Ticket = uint64_t;
  using Job = std::function<void()>;

  // Starts `threads` threads (at least one).
  explicit CopyPool(unsigned threads);
  // Stop.
  ~CopyPool();
  CopyPool(const CopyPool&) = delete;
  CopyPool& operator=(const CopyPool&) = delete;

  // Keeps `job` back until a batch (two jobs per thread) is complete, then hands the batch out.
  Ticket Submit(Job job);
  // Hands every job kept back to the threads: one lock for all, one wake-up per idle thread.
  void Publish();
  // Whether the job `ticket` has run.
  bool Finished(Ticket ticket);
  // Publishes, then waits until the job `ticket` (one submitted) has run.
  void Wait(Ticket ticket);
  // Whether eight jobs per thread are handed out or kept back and not finished: the caller
  // should make no more before some are done.
  bool Full();
  // Publishes what is kept back; when nothing was, waits until no more than half the window is
  // left unfinished. Either way the caller looks again: the job it wanted may be done by then.
  void WaitForRoom();
  // Publishes, then waits until every job submitted has run.
  void WaitAll();
  // Every job submitted runs to its end, those kept back too, and the threads end: none is lost
  // and none runs after this returns. Nothing may be submitted after it.
  void Stop();

 private:
  // What the submitting thread sleeps on, so a thread that finishes a job wakes it only then.
  enum class Waiting { Nothing, Ticket, Room, All };

  void Work();
  bool FinishedLocked(Ticket ticket) const;
  void MarkFinished(Ticket ticket);
  // Whether what the submitting thread waits for has come (under the lock).
  bool Wanted(Ticket finished) const;

  size_t window_;  // jobs handed out or kept back and not finished, at most
  size_t low_;     // a full window waits until no more than this many are left
  size_t batch_;   // jobs kept back before they are handed out together

  // The submitting thread's alone.
  std::vector<Job> pending_;  // kept back, in ticket order after the published ones
  Ticket submitted_ = 0;

  std::mutex mutex_;
  std::condition_variable work_cv_;
  std::condition_variable done_cv_;
  std::deque<Job> queue_;  // handed out and not taken, in ticket order
  Ticket published_ = 0;   // jobs handed out: their tickets are below this
  Ticket taken_ = 0;       // jobs a thread took: the next one taken has this ticket
  Ticket finished_ = 0;    // how many jobs have run
  // Whether each job from `first_open_` (the oldest not finished) up to `published_` has run.
  Ticket first_open_ = 0;
  std::deque<bool> done_;
  unsigned idle_ = 0;  // threads waiting for a job
  Waiting waiting_ = Waiting::Nothing;
  Ticket waited_ = 0;  // the ticket waited for, with Waiting::Ticket
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace bw
