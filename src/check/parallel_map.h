#pragma once

#include <omp.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "utils/thread_budget.h"

namespace seqvet {

// The number of workers of the pool: the thread budget of `requested` (-j), whose default is one
// per available processor; OMP_NUM_THREADS sets another default.
inline int worker_count(unsigned requested) {
  if (requested == 0 && std::getenv("OMP_NUM_THREADS") != nullptr) return omp_get_max_threads();
  return static_cast<int>(thread_budget(requested));
}

// Runs `work(i)` for every index in [0, count) on at most `max_workers` workers and stores each
// result in slot i. `work` must not throw.
template <class Result, class Work>
std::vector<Result> parallel_map(std::size_t count, int max_workers, Work&& work) {
  std::vector<Result> results(count);
  const auto n = static_cast<long long>(count);
  // Never more workers than items: an idle worker spins at the closing barrier and would take a
  // core from the helper thread that decodes a single large gzip file.
  const int workers =
      static_cast<int>(std::min<long long>(std::max(n, 1LL), std::max(max_workers, 1)));
#pragma omp parallel for schedule(dynamic, 1) num_threads(workers)
  for (long long i = 0; i < n; ++i) {
    results[static_cast<std::size_t>(i)] = work(static_cast<std::size_t>(i));
  }
  return results;
}

}  // namespace seqvet
