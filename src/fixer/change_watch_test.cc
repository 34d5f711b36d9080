#include "fixer/change_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace seqvet {
namespace {

// One step of a fix as the watch sees it: bytes read ("<") or written (">").
struct Step {
  char side;
  std::string bytes;
};

struct WatchCase {
  const char* name;
  std::vector<Step> steps;
  bool unchanged;
};

TEST(ChangeWatchTest, TellsWhetherTheOutputEqualsTheInput) {
  const WatchCase cases[] = {
      {"nothing read or written", {}, true},
      {"each line written back", {{'<', "a\n"}, {'>', "a\n"}, {'<', "b\n"}, {'>', "b\n"}}, true},
      {"output behind the input by a group",
       {{'<', "@r\n"}, {'<', "AC\n"}, {'>', "@r\n"}, {'>', "AC\n"}},
       true},
      {"output in other pieces than the input", {{'<', "ab\n"}, {'>', "a"}, {'>', "b\n"}}, true},
      {"a line changed", {{'<', "a\r\n"}, {'>', "a\n"}}, false},
      {"a line dropped", {{'<', "\n"}, {'<', "a\n"}, {'>', "a\n"}}, false},
      {"the last line dropped", {{'<', "a\n"}, {'>', "a\n"}, {'<', "b\n"}}, false},
      {"a line end added", {{'<', "a"}, {'>', "a\n"}}, false},
      {"a difference after a match", {{'<', "a\nb\n"}, {'>', "a\n"}, {'>', "c\n"}}, false},
  };
  for (const WatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChangeWatch watch;
    for (const Step& step : c.steps) {
      if (step.side == '<') {
        watch.input(step.bytes);
      } else {
        watch.output(step.bytes);
      }
    }
    EXPECT_EQ(watch.unchanged(), c.unchanged);
  }
}

TEST(ChangeWatchTest, AMarkedChangeStaysWhateverFollows) {
  ChangeWatch watch;
  watch.input("a\n");
  watch.mark_changed();
  watch.output("a\n");
  EXPECT_FALSE(watch.unchanged());
}

TEST(ChangeWatchTest, LongUnchangedStreamKeepsMatching) {
  ChangeWatch watch;
  const std::string line(1000, 'x');
  // Read well ahead of the output, past the point where matched bytes are dropped.
  for (int i = 0; i < 200; ++i) {
    watch.input(line);
    if (i >= 3) watch.output(line);
  }
  for (int i = 0; i < 3; ++i) watch.output(line);
  EXPECT_TRUE(watch.unchanged());
}

}  // namespace
}  // namespace seqvet
