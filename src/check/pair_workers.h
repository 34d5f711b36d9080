#pragma once

#include <algorithm>
#include <cstddef>

namespace seqvet {

// How a budget of `budget` threads is shared when `pair_jobs` jobs are pairs of files: each pair
// job runs on a worker plus a thread of its own for its first file.
struct PairWorkers {
  int workers = 1;          // the pool's workers
  bool take_turns = false;  // the two threads of a pair take turns (the budget is one thread)
};

inline PairWorkers workers_with_pairs(int budget, std::size_t pair_jobs) {
  budget = std::max(budget, 1);
  if (pair_jobs == 0) return {budget, false};
  // The most workers w for which w plus the pairs that can run at once (at most w) fit.
  for (int w = budget; w >= 1; --w) {
    if (w + static_cast<int>(std::min<std::size_t>(pair_jobs, static_cast<std::size_t>(w))) <=
        budget) {
      return {w, false};
    }
  }
  return {1, true};
}

}  // namespace seqvet
