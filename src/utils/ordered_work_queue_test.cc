#include "utils/ordered_work_queue.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace seqvet {
namespace {

struct NoState {};

struct Job {
  int input = 0;
  int output = 0;
  int delay_us = 0;
  std::thread::id ran_on;
};

void square_slowly(NoState&, Job& job, const StopFlag&) {
  std::this_thread::sleep_for(std::chrono::microseconds(job.delay_us));
  job.output = job.input * job.input;
  job.ran_on = std::this_thread::get_id();
}

// Submits `count` jobs with random durations, keeping the queue as full as it goes, and returns
// the inputs in the order the jobs came back.
std::vector<int> run_all(OrderedWorkQueue<Job, NoState>& queue, int count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<int> order;
  int next = 0;
  while (static_cast<int>(order.size()) < count) {
    while (next < count) {
      Job* job = queue.acquire();
      if (job == nullptr) break;
      job->input = next++;
      job->delay_us = static_cast<int>(random() % 300);
      queue.submit(*job);
    }
    const auto taken = queue.take();
    EXPECT_NE(taken.job, nullptr);
    if (taken.job == nullptr) break;
    EXPECT_EQ(taken.outcome, JobOutcome::Done);
    EXPECT_EQ(taken.job->output, taken.job->input * taken.job->input);
    order.push_back(taken.job->input);
    queue.recycle(*taken.job);
  }
  return order;
}

// Whatever the workers, the caller's share and the jobs' durations, jobs come back in the order
// they went in, each run once; and no more than `depth` are ever out.
TEST(OrderedWorkQueueTest, HandsJobsBackInSubmissionOrder) {
  std::vector<int> expected(300);
  for (int i = 0; i < 300; ++i) expected[i] = i;
  for (unsigned workers : {0U, 1U, 3U}) {
    for (CallerRuns caller : {CallerRuns::OnlyWithoutWorkers, CallerRuns::WhenWaiting}) {
      for (std::size_t depth : {std::size_t{1}, std::size_t{4}, std::size_t{9}}) {
        SCOPED_TRACE(std::to_string(workers) + " workers, depth " + std::to_string(depth));
        auto queue = OrderedWorkQueue<Job, NoState>::create(workers, depth, caller, square_slowly);
        ASSERT_NE(queue, nullptr);
        EXPECT_EQ(queue->workers(), workers);
        EXPECT_EQ(queue->depth(), depth);
        EXPECT_EQ(run_all(*queue, 300, workers * 7 + static_cast<unsigned>(depth)), expected);
        EXPECT_EQ(queue->take().job, nullptr);
      }
    }
  }
}

TEST(OrderedWorkQueueTest, DepthBoundsTheJobsOut) {
  auto queue = OrderedWorkQueue<Job, NoState>::create(2, 3, CallerRuns::WhenWaiting, square_slowly);
  std::vector<Job*> jobs;
  for (int i = 0; i < 3; ++i) jobs.push_back(queue->acquire());
  EXPECT_EQ(queue->acquire(), nullptr);
  for (Job* job : jobs) {
    ASSERT_NE(job, nullptr);
    queue->submit(*job);
  }
  EXPECT_EQ(queue->acquire(), nullptr);
  const auto taken = queue->take();
  EXPECT_EQ(taken.job, jobs[0]);
  EXPECT_EQ(queue->acquire(), nullptr);  // taken is not free until recycled
  queue->recycle(*taken.job);
  EXPECT_EQ(queue->acquire(), jobs[0]);  // and then comes back as it was left
}

// Without workers every job runs on the caller's thread; with workers and the caller only
// standing in for missing ones, never on it.
TEST(OrderedWorkQueueTest, RunsInlineWithoutWorkers) {
  for (unsigned workers : {0U, 2U}) {
    auto queue = OrderedWorkQueue<Job, NoState>::create(workers, 4, CallerRuns::OnlyWithoutWorkers,
                                                        square_slowly);
    for (int i = 0; i < 4; ++i) queue->submit(*queue->acquire());
    for (int i = 0; i < 4; ++i) {
      const auto taken = queue->take();
      ASSERT_NE(taken.job, nullptr);
      EXPECT_EQ(taken.job->ran_on == std::this_thread::get_id(), workers == 0);
    }
  }
}

// With one worker and the caller not helping, jobs that continue one another (each reads where
// the last stopped) never overlap and run in order.
TEST(OrderedWorkQueueTest, OneWorkerRunsJobsOneAfterAnother) {
  std::atomic<int> running = 0;
  int next_expected = 0;  // touched only by the jobs
  bool in_order = true;
  auto queue = OrderedWorkQueue<Job, NoState>::create(
      1, 5, CallerRuns::OnlyWithoutWorkers, [&](NoState&, Job& job, const StopFlag&) {
        if (running.fetch_add(1) != 0) in_order = false;
        if (job.input != next_expected++) in_order = false;
        std::this_thread::sleep_for(std::chrono::microseconds(job.input % 50));
        running.fetch_sub(1);
      });
  int submitted = 0;
  for (int taken = 0; taken < 100; ++taken) {
    while (submitted < 100) {
      Job* job = queue->acquire();
      if (job == nullptr) break;
      job->input = submitted++;
      queue->submit(*job);
    }
    queue->recycle(*queue->take().job);
  }
  queue->stop();
  EXPECT_TRUE(in_order);
}

// What a job throws stays in the queue and comes back as that job's outcome; the jobs after it,
// and the worker that ran it, go on.
TEST(OrderedWorkQueueTest, ContainsWhatAJobThrows) {
  const auto thrower = [](NoState&, Job& job, const StopFlag&) {
    switch (job.input % 4) {
      case 1:
        throw std::bad_alloc();
      case 2:
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      case 3:
        throw std::runtime_error("broken");
      default:
        job.output = 1;
    }
  };
  const JobOutcome expected[] = {JobOutcome::Done, JobOutcome::OutOfMemory, JobOutcome::SystemError,
                                 JobOutcome::Failed};
  for (unsigned workers : {0U, 2U}) {
    auto queue =
        OrderedWorkQueue<Job, NoState>::create(workers, 4, CallerRuns::WhenWaiting, thrower);
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 4; ++i) {
        Job* job = queue->acquire();
        job->input = i;
        job->output = 0;
        queue->submit(*job);
      }
      for (int i = 0; i < 4; ++i) {
        const auto taken = queue->take();
        ASSERT_NE(taken.job, nullptr);
        EXPECT_EQ(taken.outcome, expected[i]);
        EXPECT_EQ(taken.job->output, i == 0 ? 1 : 0);
        queue->recycle(*taken.job);
      }
    }
  }
}

// A worker whose own state cannot be made leaves its jobs to the caller.
struct UnmakeableState {
  UnmakeableState() { throw std::bad_alloc(); }
};

TEST(OrderedWorkQueueTest, WorkersWithoutStateLeaveTheJobsToTheCaller) {
  auto queue = OrderedWorkQueue<Job, UnmakeableState>::create(
      2, 3, CallerRuns::OnlyWithoutWorkers,
      [](UnmakeableState&, Job& job, const StopFlag&) { job.output = 1; });
  for (int i = 0; i < 3; ++i) queue->submit(*queue->acquire());
  for (int i = 0; i < 3; ++i) {
    const auto taken = queue->take();  // the caller cannot make one either
    ASSERT_NE(taken.job, nullptr);
    EXPECT_EQ(taken.outcome, JobOutcome::OutOfMemory);
  }
}

// cancel() stops jobs from starting; a long job sees the flag and ends; every job submitted still
// comes back in order, those never started as Cancelled.
TEST(OrderedWorkQueueTest, CancelStopsLongJobsAndTheQueued) {
  std::atomic<int> started = 0;
  auto queue = OrderedWorkQueue<Job, NoState>::create(
      2, 6, CallerRuns::WhenWaiting, [&](NoState&, Job& job, const StopFlag& stop) {
        started.fetch_add(1);
        while (!stop.requested()) std::this_thread::sleep_for(std::chrono::microseconds(100));
        job.output = 1;
      });
  for (int i = 0; i < 6; ++i) {
    Job* job = queue->acquire();
    job->input = i;
    job->output = 0;
    queue->submit(*job);
  }
  while (started.load() < 2) std::this_thread::sleep_for(std::chrono::microseconds(100));
  queue->cancel();
  int cancelled = 0;
  for (int i = 0; i < 6; ++i) {
    const auto taken = queue->take();
    ASSERT_NE(taken.job, nullptr);
    EXPECT_EQ(taken.job->input, i);
    if (taken.outcome == JobOutcome::Cancelled) {
      ++cancelled;
      EXPECT_EQ(taken.job->output, 0);
    } else {
      EXPECT_EQ(taken.outcome, JobOutcome::Done);
    }
  }
  EXPECT_EQ(cancelled, 6 - started.load());
  EXPECT_GE(cancelled, 1);
}

// Destroyed with jobs queued and running: the workers end and are joined.
TEST(OrderedWorkQueueTest, EndsWithJobsInFlight) {
  auto queue = OrderedWorkQueue<Job, NoState>::create(
      3, 8, CallerRuns::WhenWaiting, [](NoState&, Job&, const StopFlag& stop) {
        for (int i = 0; i < 1000; ++i) {
          if (stop.requested()) return;
          std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
      });
  for (int i = 0; i < 8; ++i) queue->submit(*queue->acquire());
  queue.reset();
  SUCCEED();
}

// Signals sent to the process never land on a worker, whose handlers might run at any point.
TEST(OrderedWorkQueueTest, WorkersBlockOutsideSignals) {
  struct Mask {
    bool interrupt = false;
    bool terminate = false;
    bool segv = true;
  };
  std::vector<Mask> masks(4);
  std::atomic<std::size_t> next = 0;
  auto queue = OrderedWorkQueue<Job, NoState>::create(
      2, 4, CallerRuns::OnlyWithoutWorkers, [&](NoState&, Job&, const StopFlag&) {
        sigset_t set;
        pthread_sigmask(SIG_BLOCK, nullptr, &set);
        Mask& mask = masks[next.fetch_add(1)];
        mask.interrupt = sigismember(&set, SIGINT) == 1;
        mask.terminate = sigismember(&set, SIGTERM) == 1;
        mask.segv = sigismember(&set, SIGSEGV) == 1;
      });
  for (int i = 0; i < 4; ++i) queue->submit(*queue->acquire());
  for (int i = 0; i < 4; ++i) queue->take();
  for (const Mask& mask : masks) {
    EXPECT_TRUE(mask.interrupt);
    EXPECT_TRUE(mask.terminate);
    EXPECT_FALSE(mask.segv);
  }
  sigset_t own;
  pthread_sigmask(SIG_BLOCK, nullptr, &own);
  EXPECT_EQ(sigismember(&own, SIGINT), 0);  // the caller's mask is as it was
}

}  // namespace
}  // namespace seqvet
