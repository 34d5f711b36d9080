/*
 * Checks workers_with_pairs against a table of thread budgets and pair counts.
 */
#include "check/pair_workers.h"

#include <gtest/gtest.h>

namespace seqvet {
namespace {

// With 4 threads and 5 pairs, 4 and 3 workers would need 8 and 6 threads; 2 workers need exactly
// 4.
TEST(PairWorkersTest, PairsTakeTheirSecondThreadFromTheBudget) {
  const struct {
    int budget;
    std::size_t pairs;
    int workers;
    bool take_turns;
  } cases[] = {
      {1, 0, 1, false}, {4, 0, 4, false}, {1, 1, 1, true},  {2, 1, 1, false},
      {3, 1, 2, false}, {3, 5, 1, false}, {4, 5, 2, false}, {8, 1, 7, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.budget << " threads, " << c.pairs << " pairs");
    const PairWorkers got = workers_with_pairs(c.budget, c.pairs);
    EXPECT_EQ(got.workers, c.workers);
    EXPECT_EQ(got.take_turns, c.take_turns);
  }
}

}  // namespace
}  // namespace seqvet
