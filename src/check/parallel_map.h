#pragma once

#include <omp.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace seqvet {

// Runs `work(i)` for every index in [0, count) on the process's worker pool (one worker per
// available processor; OMP_NUM_THREADS sets another size) and stores each result in slot i.
// `work` must not throw.
template <class Result, class Work>
std::vector<Result> parallel_map(std::size_t count, Work&& work) {
  std::vector<Result> results(count);
  const auto n = static_cast<long long>(count);
  // Never more workers than items: an idle worker spins at the closing barrier and would take a
  // core from the helper thread that decodes a single large gzip file.
  const int workers =
      static_cast<int>(std::min<long long>(std::max(n, 1LL), omp_get_max_threads()));
#pragma omp parallel for schedule(dynamic, 1) num_threads(workers)
  for (long long i = 0; i < n; ++i) {
    results[static_cast<std::size_t>(i)] = work(static_cast<std::size_t>(i));
  }
  return results;
}

}  // namespace seqvet
