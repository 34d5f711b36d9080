#pragma once

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#include "utils/thread_budget.h"

namespace seqvet {

// The number of workers of the pool: the thread budget of `requested` (-j), whose default is one
// per available processor; OMP_NUM_THREADS (its first number) sets another default.
inline int worker_count(unsigned requested) {
  if (const char* value = std::getenv("OMP_NUM_THREADS"); requested == 0 && value != nullptr) {
    unsigned threads = 0;
    const auto parsed = std::from_chars(value, value + std::strlen(value), threads);
    if (parsed.ec == std::errc() && threads > 0) return static_cast<int>(thread_budget(threads));
  }
  return static_cast<int>(thread_budget(requested));
}

// Runs `work(i)` for every index in [0, count) on at most `max_workers` threads (the caller's
// included), each taking the next index when it is done with one, and stores each result in
// slot i. `work` must not throw. A worker the system refuses to start is a worker fewer.
template <class Result, class Work>
std::vector<Result> parallel_map(std::size_t count, int max_workers, Work&& work) {
  std::vector<Result> results(count);
  // Never more workers than items: an idle worker would only take a thread from the helpers
  // that decode a single large compressed file.
  const std::size_t workers =
      std::min(std::max<std::size_t>(count, 1), static_cast<std::size_t>(std::max(max_workers, 1)));
  std::atomic<std::size_t> next{0};
  auto run = [&] {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
      results[i] = work(i);
    }
  };
  std::vector<std::thread> threads;
  try {
    threads.reserve(workers - 1);
    for (std::size_t i = 1; i < workers; ++i) threads.emplace_back(run);
  } catch (const std::exception&) {
  }
  run();
  for (std::thread& thread : threads) thread.join();
  return results;
}

}  // namespace seqvet
