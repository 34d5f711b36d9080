#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace seqvet {

// The threads that lint the chunks of one file besides its reader. Jobs run in any order on the
// workers, and on the reader while it waits; each job sets its own `done` flag, which the reader
// waits on to merge the chunks in file order.
// A worker the system refuses to start is a worker fewer; with none, a job runs at once on the
// caller's thread. A job must not throw.
class ChunkWorkers {
 public:
  explicit ChunkWorkers(unsigned threads);
  ChunkWorkers(const ChunkWorkers&) = delete;
  ChunkWorkers& operator=(const ChunkWorkers&) = delete;
  // Waits for the jobs taken and drops the others.
  ~ChunkWorkers();

  // Runs `job`, then sets `done`.
  void submit(std::function<void()> job, std::atomic<bool>& done);

  // Waits until `done` is set, running jobs that wait for a worker meanwhile.
  void wait(const std::atomic<bool>& done);

  // Jobs not yet started are dropped (their flags are set without running them).
  void cancel();

  std::size_t threads() const { return threads_.size(); }

 private:
  struct Job {
    std::function<void()> run;
    std::atomic<bool>* done;
  };
  void work();
  void finish(const Job& job);

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable job_done_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace seqvet
