#include "check/progress.h"

#include <gtest/gtest.h>

namespace seqvet {
namespace {

TEST(ProgressTextTest, ShowsFilesBytesThroughputAndElapsedTime) {
  struct Case {
    ProgressSnapshot snapshot;
    std::size_t width;
    std::string expected;
  };
  const Case cases[] = {
      {{3, 24, 1'210'000'000, 4'500'000'000, 4.0},
       0,
       "Checking 3/24 files, 1.21 GB of 4.50 GB, 302 MB/s, 4s"},
      {{0, 1, 812, 999, 1.0}, 0, "Checking 0/1 files, 812 B of 999 B, 812 B/s, 1s"},
      {{0, 1, 999'500, 12'345'678, 2.0}, 0, "Checking 0/1 files, 1.00 MB of 12.3 MB, 500 kB/s, 2s"},
      // An input without a size (a pipe): what was read, no total.
      {{1, 2, 5'000'000, std::nullopt, 65.0},
       0,
       "Checking 1/2 files, 5.00 MB read, 76.9 kB/s, 1m05s"},
      {{0, 1, 0, 0, 3725.0}, 0, "Checking 0/1 files, 0 B of 0 B, 0 B/s, 1h02m05s"},
      // Never as wide as the terminal: a wrapped line cannot be redrawn in place.
      {{3, 24, 1'210'000'000, 4'500'000'000, 4.0}, 20, "Checking 3/24 files"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(progress_text(c.snapshot, c.width), c.expected);
  }
}

TEST(ProgressDisplayTest, FinishesQuietlyWhenTheRunIsShort) {
  // Standard error of the test may be anything: a run under a second draws nothing at all, and
  // finish() returns at once and may be repeated.
  ProgressDisplay display({std::string("no-such-file"), std::nullopt, std::string()});
  display.bytes_counter(1)->fetch_add(10);
  display.file_done(0);
  display.finish();
  display.finish();
}

}  // namespace
}  // namespace seqvet
