#include "sync/copy_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <latch>
#include <memory>
#include <string>
#include <vector>

namespace bw {
namespace {

// Counts of how often each job ran, one per ticket.
std::vector<std::atomic<int>> Counters(size_t jobs) {
  return std::vector<std::atomic<int>>(jobs);
}

// Every job runs exactly once whatever the thread count and however many jobs make up the last
// batch, and whoever waits for a job sees what it did.
TEST(CopyPool, EveryJobRunsOnceAndIsSeenWhenWaitedFor) {
  for (const unsigned threads : {1u, 2u, 3u, 9u}) {
    for (const size_t jobs : {size_t{0}, size_t{1}, size_t{5}, size_t{17}, size_t{1000}}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(jobs) + " jobs");
      std::vector<std::atomic<int>> runs = Counters(jobs);
      std::vector<std::string> outcomes(jobs);  // written by the jobs, read after waiting
      CopyPool pool(threads);
      std::vector<CopyPool::Ticket> tickets;
      for (size_t i = 0; i < jobs; ++i) {
        tickets.push_back(pool.Submit([&runs, &outcomes, i] {
          runs[i].fetch_add(1);
          outcomes[i] = "job " + std::to_string(i);
        }));
      }
      // In the order they were submitted, as the executor reports them.
      for (size_t i = 0; i < jobs; ++i) {
        EXPECT_EQ(tickets[i], i);
        pool.Wait(tickets[i]);
        EXPECT_TRUE(pool.Finished(tickets[i]));
        EXPECT_EQ(outcomes[i], "job " + std::to_string(i));
      }
      pool.WaitAll();
      for (size_t i = 0; i < jobs; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
    }
  }
}

// A job kept back for its batch is not run until it is handed out, and waiting for it hands it
// out: a single copy never waits for a batch that never fills.
TEST(CopyPool, AJobKeptBackRunsOnceHandedOutOrWaitedFor) {
  struct Case {
    const char* name;
    void (*finish)(CopyPool& pool, CopyPool::Ticket ticket);
  } cases[] = {
      {"wait for it", [](CopyPool& pool, CopyPool::Ticket ticket) { pool.Wait(ticket); }},
      {"wait for all", [](CopyPool& pool, CopyPool::Ticket) { pool.WaitAll(); }},
      {"publish, then wait for all",
       [](CopyPool& pool, CopyPool::Ticket) {
         pool.Publish();
         pool.WaitAll();
       }},
      {"stop", [](CopyPool& pool, CopyPool::Ticket) { pool.Stop(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> runs{0};
    CopyPool pool(4);
    const CopyPool::Ticket ticket = pool.Submit([&runs] { runs.fetch_add(1); });
    // Kept back: no thread can have seen it yet.
    EXPECT_FALSE(pool.Finished(ticket));
    EXPECT_EQ(runs.load(), 0);
    c.finish(pool, ticket);
    EXPECT_TRUE(pool.Finished(ticket));
    EXPECT_EQ(runs.load(), 1);
  }
}

// As many threads as the pool was given run jobs at the same time: each job waits at a barrier
// that lets them through only once every thread has come (with fewer, the test never ends).
TEST(CopyPool, ItsThreadsRunJobsAtOnce) {
  for (const unsigned threads : {2u, 4u, 9u}) {
    SCOPED_TRACE(threads);
    std::barrier meeting(threads);
    std::atomic<int> through{0};
    CopyPool pool(threads);
    for (unsigned i = 0; i < threads; ++i) {
      pool.Submit([&] {
        meeting.arrive_and_wait();
        through.fetch_add(1);
      });
    }
    pool.WaitAll();
    EXPECT_EQ(through.load(), static_cast<int>(threads));
  }
}

// The window: eight unfinished jobs per thread fill it, and once it is full the submitting thread
// waits until no more than half of them are left.
TEST(CopyPool, AFullWindowWaitsUntilHalfOfItIsDone) {
  constexpr unsigned kThreads = 2;
  constexpr size_t kWindow = 8 * kThreads;
  std::latch gate(1);
  CopyPool pool(kThreads);
  std::vector<CopyPool::Ticket> tickets;
  for (size_t i = 0; i < kWindow; ++i) {
    EXPECT_FALSE(pool.Full()) << i;
    tickets.push_back(pool.Submit([&gate] { gate.wait(); }));
  }
  // Every job is held at the gate or queued behind the held ones.
  EXPECT_TRUE(pool.Full());
  gate.count_down();
  pool.WaitForRoom();  // nothing is kept back: it waits
  size_t finished = 0;
  for (const CopyPool::Ticket ticket : tickets) finished += pool.Finished(ticket) ? 1 : 0;
  EXPECT_GE(finished, kWindow / 2);
  pool.WaitAll();
  for (const CopyPool::Ticket ticket : tickets) EXPECT_TRUE(pool.Finished(ticket));
}

// A job's ticket counts as finished only when that job has run, whatever the others do: a slow
// first job holds its ticket open while later ones finish.
TEST(CopyPool, AJobFinishesOnItsOwnWhateverTheOthersDo) {
  std::latch gate(1);
  CopyPool pool(2);
  const CopyPool::Ticket slow = pool.Submit([&gate] { gate.wait(); });
  const CopyPool::Ticket quick = pool.Submit([] {});
  pool.Wait(quick);
  EXPECT_FALSE(pool.Finished(slow));
  gate.count_down();
  pool.Wait(slow);
  EXPECT_TRUE(pool.Finished(slow));
}

// A pool that stops or goes while jobs are queued or kept back runs every one of them to its end
// first: none is lost, and none runs after it has returned.
TEST(CopyPool, StoppingOrGoingRunsEveryJobBeforeItReturns) {
  struct Case {
    const char* name;
    bool explicit_stop;
    size_t jobs;
  } cases[] = {
      {"stopped, a batch and a part", true, 3 * 2 * 3 + 1},
      {"stopped, many batches", true, 1000},
      {"destroyed, a batch and a part", false, 3 * 2 * 3 + 1},
      {"destroyed, many batches", false, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::atomic<int>> runs = Counters(c.jobs);
    auto returned = std::make_shared<std::atomic<bool>>(false);
    std::atomic<int> late{0};  // jobs that ran after the stop returned
    {
      CopyPool pool(3);
      for (size_t i = 0; i < c.jobs; ++i) {
        pool.Submit([&runs, &late, returned, i] {
          if (returned->load()) late.fetch_add(1);
          runs[i].fetch_add(1);
        });
      }
      if (c.explicit_stop) {
        pool.Stop();
        returned->store(true);
      }
    }
    returned->store(true);
    for (size_t i = 0; i < c.jobs; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
    EXPECT_EQ(late.load(), 0);
  }
}

}  // namespace
}  // namespace bw
