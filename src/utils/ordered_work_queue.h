#pragma once

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace seqvet {

// The pipeline under every threaded decoder and compressor. Its words:
// - a job: one piece of work and its buffers (a run of compressed blocks and their text, say).
//   The queue owns a fixed number of them (its depth), so memory is bounded; a job goes round
//   from free to filled and submitted, to run, to taken in order, to recycled and free again.
// - a worker: a thread of the queue, with a state of its own (an inflater, a deflater) made on
//   that thread. The caller's thread may run jobs too (CallerRuns).
// - the stop flag: set by cancel() and by the queue's end; workers check it between jobs, and a
//   long job may check it as it goes.

// How a job ended. The queue catches whatever a job throws, so no exception leaves a worker:
// a failed allocation, a refusal of the system, or anything else, each its own outcome.
enum class JobOutcome { Done, OutOfMemory, SystemError, Failed, Cancelled };

class StopFlag {
 public:
  bool requested() const { return flag_.load(std::memory_order_relaxed); }
  void request() { flag_.store(true, std::memory_order_relaxed); }

 private:
  std::atomic<bool> flag_ = false;
};

// Whether the caller's thread runs jobs. With no worker thread (none asked for, or none the
// system would start) it always runs them, in order, as it takes them.
enum class CallerRuns {
  // Only without workers: jobs then never run two at a time, in submission order when there is
  // one worker. For jobs that continue one another (reading one stream block by block).
  OnlyWithoutWorkers,
  // Also rather than wait: take() runs the oldest job no worker has started yet.
  WhenWaiting,
};

// Blocks, on the calling thread while it lives, the signals sent to a process from outside
// (interrupts, terminations, timers, pipes: all but those of a fault), so that threads started
// meanwhile inherit the mask and every such signal reaches a thread of the program's own.
class WorkerSignalMask {
 public:
  WorkerSignalMask();
  ~WorkerSignalMask();
  WorkerSignalMask(const WorkerSignalMask&) = delete;
  WorkerSignalMask& operator=(const WorkerSignalMask&) = delete;

 private:
  sigset_t previous_;
};

// Runs jobs on worker threads and hands them back strictly in the order they were submitted.
// `Worker` is default-constructible; each thread makes its own. The caller's side (acquire,
// submit, take, recycle, cancel, stop) belongs to one thread.
template <typename Job, typename Worker>
class OrderedWorkQueue {
 public:
  using Work = std::function<void(Worker&, Job&, const StopFlag&)>;

  struct Taken {
    Job* job = nullptr;  // null: nothing submitted is waiting to be taken
    JobOutcome outcome = JobOutcome::Done;
  };

  // `depth` jobs (at least one) and up to `workers` threads; a thread the system refuses is one
  // fewer, and with none the caller runs every job. Null when memory for the jobs is lacking.
  static std::unique_ptr<OrderedWorkQueue> create(unsigned workers, std::size_t depth,
                                                  CallerRuns caller, Work work) {
    std::unique_ptr<OrderedWorkQueue> queue;
    try {
      queue.reset(new OrderedWorkQueue(std::max<std::size_t>(depth, 1), caller, std::move(work)));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    queue->start(workers);
    return queue;
  }

  ~OrderedWorkQueue() { stop(); }
  OrderedWorkQueue(const OrderedWorkQueue&) = delete;
  OrderedWorkQueue& operator=(const OrderedWorkQueue&) = delete;

  // The worker threads running.
  unsigned workers() const { return static_cast<unsigned>(threads_.size()); }
  std::size_t depth() const { return slots_.size(); }

  // A free job to fill (as it was left when last recycled), or null when all `depth` jobs are in
  // use: take and recycle one first.
  Job* acquire() {
    if (free_.empty()) return nullptr;
    Slot* slot = free_.back();
    free_.pop_back();
    return &slot->job;
  }

  // Hands `job` (from acquire) to the workers.
  void submit(Job& job) {
    Slot& slot = slot_of(job);
    std::lock_guard lock(mutex_);
    slot.state = State::Queued;
    order_[(head_ + pending_) % order_.size()] = &slot;
    ++pending_;
    if (idle_ > 0) work_ready_.notify_one();
  }

  // The oldest job submitted and not yet taken, once it has run; it stays the caller's until
  // recycled. After cancel() jobs not yet started come back unrun, as Cancelled.
  Taken take() {
    std::unique_lock lock(mutex_);
    if (pending_ == 0) return {};
    Slot& oldest = *order_[head_];
    for (;;) {
      if (oldest.state == State::Done || (oldest.state == State::Queued && stop_.requested())) {
        const JobOutcome outcome =
            oldest.state == State::Done ? oldest.outcome : JobOutcome::Cancelled;
        oldest.state = State::Taken;
        head_ = (head_ + 1) % order_.size();
        --pending_;
        return {&oldest.job, outcome};
      }
      Slot* mine = nullptr;
      if (stop_.requested()) {
        // Nothing starts any more; wait for the oldest to end.
      } else if (live_ == 0 && oldest.state == State::Queued) {
        mine = &oldest;
      } else if (caller_ == CallerRuns::WhenWaiting) {
        mine = first_queued();
      }
      if (mine != nullptr) {
        mine->state = State::Running;
        lock.unlock();
        const JobOutcome outcome = run_on_caller(*mine);
        lock.lock();
        mine->outcome = outcome;
        mine->state = State::Done;
        continue;
      }
      caller_waiting_ = true;
      job_done_.wait(lock);
      caller_waiting_ = false;
    }
  }

  // Gives a taken job back for reuse.
  void recycle(Job& job) { free_.push_back(&slot_of(job)); }

  // Sets the stop flag: no job starts any more; those running may see the flag and end early.
  void cancel() {
    std::lock_guard lock(mutex_);
    stop_.request();
    work_ready_.notify_all();
  }

  // Cancels and waits for the workers to end. Jobs keep their content: take() still hands them
  // over, in order, those never started as Cancelled.
  void stop() {
    cancel();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

 private:
  enum class State { Free, Queued, Running, Done, Taken };

  struct Slot {
    Job job;
    State state = State::Free;
    JobOutcome outcome = JobOutcome::Done;
  };

  OrderedWorkQueue(std::size_t depth, CallerRuns caller, Work work)
      : slots_(depth), caller_(caller), work_(std::move(work)) {
    order_.resize(depth);
    free_.reserve(depth);
    for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) free_.push_back(&*it);
  }

  void start(unsigned workers) {
    const WorkerSignalMask mask;
    try {
      threads_.reserve(workers);
      for (unsigned i = 0; i < workers; ++i) {
        {
          std::lock_guard lock(mutex_);
          ++live_;
        }
        try {
          threads_.emplace_back([this] { serve(); });
        } catch (...) {
          std::lock_guard lock(mutex_);
          --live_;
          throw;
        }
      }
    } catch (const std::exception&) {
      // Fewer workers (possibly none): the caller's thread makes up for them.
    }
  }

  Slot& slot_of(Job& job) {
    for (Slot& slot : slots_) {
      if (&slot.job == &job) return slot;
    }
    std::terminate();  // not a job of this queue
  }

  // The oldest job submitted and not started. Called with the lock held.
  Slot* first_queued() {
    for (std::size_t i = 0; i < pending_; ++i) {
      Slot* slot = order_[(head_ + i) % order_.size()];
      if (slot->state == State::Queued) return slot;
    }
    return nullptr;
  }

  JobOutcome run(Worker& worker, Slot& slot) {
    try {
      work_(worker, slot.job, stop_);
      return JobOutcome::Done;
    } catch (const std::bad_alloc&) {
      return JobOutcome::OutOfMemory;
    } catch (const std::system_error&) {
      return JobOutcome::SystemError;
    } catch (...) {
      return JobOutcome::Failed;
    }
  }

  JobOutcome run_on_caller(Slot& slot) {
    if (!caller_worker_) {
      try {
        caller_worker_.emplace();
      } catch (const std::bad_alloc&) {
        return JobOutcome::OutOfMemory;
      } catch (...) {
        return JobOutcome::Failed;
      }
    }
    return run(*caller_worker_, slot);
  }

  // A worker thread: runs the oldest job not started until the queue stops. A worker whose state
  // cannot be made leaves its share to the others and to the caller.
  void serve() {
    std::optional<Worker> worker;
    try {
      worker.emplace();
    } catch (...) {
    }
    std::unique_lock lock(mutex_);
    while (worker && !stop_.requested()) {
      Slot* slot = first_queued();
      if (slot == nullptr) {
        ++idle_;
        work_ready_.wait(lock);
        --idle_;
        continue;
      }
      slot->state = State::Running;
      lock.unlock();
      const JobOutcome outcome = run(*worker, *slot);
      lock.lock();
      slot->outcome = outcome;
      slot->state = State::Done;
      // Only a sleeping caller needs the system to wake it.
      if (caller_waiting_) job_done_.notify_one();
    }
    --live_;
    if (caller_waiting_) job_done_.notify_one();
  }

  std::vector<Slot> slots_;
  std::vector<Slot*> free_;  // the caller's alone
  const CallerRuns caller_;
  const Work work_;
  std::optional<Worker> caller_worker_;  // the caller's, made when it first runs a job

  std::mutex mutex_;
  std::condition_variable work_ready_;  // workers wait here
  std::condition_variable job_done_;    // the caller waits here
  std::vector<Slot*> order_;            // a ring: jobs submitted and not taken, oldest at head_
  std::size_t head_ = 0;
  std::size_t pending_ = 0;
  unsigned live_ = 0;  // worker threads still serving
  unsigned idle_ = 0;  // workers waiting for a job
  bool caller_waiting_ = false;
  StopFlag stop_;
  std::vector<std::thread> threads_;  // joined by stop() before any member goes
};

}  // namespace seqvet
