/*
 * Runs queued jobs on a fixed set of threads and on any thread that waits for a result. `submit`
 * queues a job, a worker or a waiting caller takes it from the front and runs it unlocked, and
 * `finish` sets its flag and wakes the waiters. `mutex_` guards the queue and `stopping_`.
 */
#include "linters/chunk_workers.h"

#include <pthread.h>
#include <signal.h>

#include <exception>
#include <utility>

namespace seqvet {

ChunkWorkers::ChunkWorkers(unsigned threads) {
  // Signals go to the file's reader, never to a worker: the workers start with all of them
  // blocked.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  const bool masked = pthread_sigmask(SIG_SETMASK, &all, &previous) == 0;
  try {
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
  } catch (const std::exception&) {
    // Fewer workers; with none, jobs run on the caller's thread.
  }
  // The caller gets its own mask back, unless the first call failed and `previous` was never
  // filled.
  if (masked) pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

ChunkWorkers::~ChunkWorkers() {
  // Emptying the queue first means the workers finish only the jobs they hold before they are
  // joined.
  cancel();
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void ChunkWorkers::finish(const Job& job) {
  {
    // Storing under the mutex keeps a waiter from missing the wake-up between testing the flag and
    // going to sleep.
    const std::lock_guard lock(mutex_);
    job.done->store(true, std::memory_order_release);
  }
  job_done_.notify_all();
}

void ChunkWorkers::submit(std::function<void()> job, std::atomic<bool>& done) {
  done.store(false, std::memory_order_relaxed);
  if (threads_.empty()) {
    job();
    done.store(true, std::memory_order_release);
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(job), &done});
  }
  work_ready_.notify_one();
}

void ChunkWorkers::wait(const std::atomic<bool>& done) {
  std::unique_lock lock(mutex_);
  while (!done.load(std::memory_order_acquire)) {
    if (jobs_.empty()) {
      job_done_.wait(lock);
      continue;
    }
    // Rather than idle, the caller runs a job waiting for a worker.
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Unlocked while the job runs, so that workers can go on taking others.
    lock.unlock();
    job.run();
    finish(job);
    lock.lock();
  }
}

void ChunkWorkers::cancel() {
  std::deque<Job> dropped;
  {
    const std::lock_guard lock(mutex_);
    dropped.swap(jobs_);
    for (const Job& job : dropped) job.done->store(true, std::memory_order_release);
  }
  job_done_.notify_all();
}

void ChunkWorkers::work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      // An empty queue here means `stopping_` is set.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job.run();
    finish(job);
  }
}

}  // namespace seqvet
