#include "utils/thread_budget.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace seqvet {
namespace {

TEST(ThreadBudgetTest, CpuMaxGivesWholeProcessors) {
  const struct {
    const char* text;
    std::optional<unsigned> processors;
  } cases[] = {
      {"200000 100000\n", 2}, {"150000 100000", 2},           {"50000 100000", 1},
      {"100000 100000", 1},   {"max 100000\n", std::nullopt}, {"", std::nullopt},
      {"abc", std::nullopt},  {"100 0", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(processors_of_cpu_max(c.text), c.processors);
  }
}

// -j decides when given; otherwise the processors this process may run on, never more than its
// affinity mask holds. A file's share never exceeds them.
TEST(ThreadBudgetTest, RequestedElseAvailable) {
  cpu_set_t set;
  ASSERT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
  const unsigned mask = static_cast<unsigned>(CPU_COUNT(&set));
  EXPECT_GE(available_processors(), 1u);
  EXPECT_LE(available_processors(), mask);
  EXPECT_EQ(thread_budget(0), available_processors());
  EXPECT_EQ(thread_budget(3), 3u);
  EXPECT_EQ(thread_budget(1u << 20), 1u << 16);
  EXPECT_EQ(threads_for_one_file(1024), available_processors());
  EXPECT_EQ(threads_for_one_file(0), 1u);
}

}  // namespace
}  // namespace seqvet
