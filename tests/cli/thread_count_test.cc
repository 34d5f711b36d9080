// The thread budget seen from outside: the most threads a run has at once, counted from
// /proc/PID/task while it runs, under a CPU set of one processor (as a batch scheduler or a
// container gives it) and with -j 1.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

// The most threads seen at once in a run of `command` (shell words), sampled every 0.2 ms.
int peak_threads(const TempDir& dir, const std::string& command) {
  const auto result =
      run_script(dir,
                 "python3 -c 'import os, subprocess, sys, time\n"
                 "child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, "
                 "stderr=subprocess.DEVNULL)\n"
                 "peak = 0\n"
                 "while child.poll() is None:\n"
                 "    try:\n"
                 "        peak = max(peak, len(os.listdir(\"/proc/%d/task\" % child.pid)))\n"
                 "    except OSError:\n"
                 "        pass\n"
                 "    time.sleep(0.0002)\n"
                 "print(peak)' " +
                     command + "\n");
  int peak = -1;
  std::istringstream(result.out) >> peak;
  return peak;
}

TEST(ThreadCountTest, RunsKeepToTheThreadBudget) {
  TempDir dir;
  const auto made = run_script(
      dir,
      "python3 -c 'import os, sys\n"
      "bases = bytes(b\"ACGT\"[i % 4] for i in range(256))\n"
      "out = [b\"@r%d\\n%s\\n+\\n%s\\n\" % (i, os.urandom(100).translate(bases), b\"I\" * 100)\n"
      "       for i in range(60000)]\n"
      "sys.stdout.buffer.write(b\"\".join(out))' > reads.fastq && "
      "bgzip -c reads.fastq > reads.fastq.bgz && gzip -1 -c reads.fastq > reads.fastq.gz\n");
  ASSERT_EQ(made.status, 0) << made.err;
  const struct {
    std::string command;
    int most;
  } cases[] = {
      // One processor: the reader alone, whatever the input, unless -j asks for more.
      {"taskset -c 0 \"$SEQVET\" check reads.fastq.bgz", 1},
      {"taskset -c 0 \"$SEQVET\" check reads.fastq.gz reads.fastq", 1},
      {"\"$SEQVET\" check -j 1 reads.fastq.bgz reads.fastq.gz", 1},
      // -j beyond the processors: one decoding helper per processor, beside the reader.
      {"taskset -c 0 \"$SEQVET\" check -j 16 reads.fastq.bgz", 2},
      // One file on two threads: linted in chunks by the reader and one worker, or decoded by the
      // reader and one helper.
      {"\"$SEQVET\" check -j 2 reads.fastq", 2},
      {"\"$SEQVET\" check -j 2 reads.fastq.bgz", 2},
      {"\"$SEQVET\" check -j 2 reads.fastq.gz", 2},
      // fix: the compressor besides the thread that reads and repairs.
      {"taskset -c 0 \"$SEQVET\" fix reads.fastq.gz -o out1.fastq.gz", 2},
      {"\"$SEQVET\" fix -j 1 reads.fastq.bgz -o out2.fastq.bgz", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const int peak = peak_threads(dir, c.command);
    EXPECT_GE(peak, 1);
    EXPECT_LE(peak, c.most);
  }
}

}  // namespace
}  // namespace seqvet::test
