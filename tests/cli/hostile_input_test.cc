// Inputs built to exhaust memory or time: each is read with memory bounded per file, whatever the
// thread count. Peak memory is the child's resident set, measured by the kernel.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

struct Measured {
  long peak_mib = -1;
  int status = -1;
  std::string report;
};

// Runs seqvet with `args` (shell words) in `dir` and measures its peak resident memory.
Measured measure(const TempDir& dir, const std::string& args) {
  const auto result = run_script(
      dir,
      "python3 -c 'import resource, subprocess, sys\n"
      "r = subprocess.run(sys.argv[1:], stdout=subprocess.PIPE, timeout=120)\n"
      "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024, r.returncode)\n"
      "sys.stdout.write(r.stdout.decode(errors=\"replace\"))' \"$SEQVET\" " +
          args + "\n");
  Measured measured;
  std::istringstream in(result.out);
  in >> measured.peak_mib >> measured.status;
  in.get();
  std::getline(in, measured.report, '\0');
  return measured;
}

constexpr long kPeakLimitMib = 64;

// Under a sanitizer the binary's own shadow memory and quarantine would be measured.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKIP_UNDER_SANITIZER() GTEST_SKIP() << "a sanitizer's own memory would be measured"
#else
#define SKIP_UNDER_SANITIZER() static_cast<void>(0)
#endif

// 56 MB of empty BGZF blocks: no job may gather them all.
TEST(HostileInputTest, BgzfOfEmptyBlocksKeepsMemoryBounded) {
  SKIP_UNDER_SANITIZER();
  TempDir dir;
  const auto made = run_script(
      dir,
      "python3 -c 'import sys\n"
      "block = bytes.fromhex(\"1f8b08040000000000ff0600424302001b0003000000000000000000\")\n"
      "sys.stdout.buffer.write(block * 2000000)' > empty.bed.bgz\n");
  ASSERT_EQ(made.status, 0) << made.err;
  for (const char* threads : {"2", "64"}) {
    SCOPED_TRACE(threads);
    const Measured run =
        measure(dir, std::string("check --output-format compact -j ") + threads + " empty.bed.bgz");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.report, "");
    EXPECT_GT(run.peak_mib, 0);
    EXPECT_LT(run.peak_mib, kPeakLimitMib);
  }
}

// A gzip bomb: 300 MB of zero bytes, one "line" without LF, in a file whose name tells no
// format. Detection looks at a bounded window of it, so no line is held whole to find that the
// format is unknown.
TEST(HostileInputTest, GzipBombIsJudgedByABoundedWindow) {
  SKIP_UNDER_SANITIZER();
  TempDir dir;
  ASSERT_EQ(run_script(dir, "head -c 300000000 /dev/zero | gzip -1 > bomb.gz\n").status, 0);
  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(threads);
    const Measured run =
        measure(dir, std::string("check --output-format compact -j ") + threads + " bomb.gz");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.report,
              "bomb.gz:1:1: [WGLB004] Unknown or unsupported file format for 'bomb.gz'\n");
    EXPECT_GT(run.peak_mib, 0);
    EXPECT_LT(run.peak_mib, kPeakLimitMib);
  }
}

// Writes reads.fastq (about `megabytes` MB of random reads, all clean) and its BGZF form
// reads.fastq.bgz into `dir`.
void write_reads(const TempDir& dir, int megabytes) {
  const auto made = run_script(
      dir,
      "python3 -c 'import os, sys\n"
      "bases = bytes(b\"ACGT\"[i % 4] for i in range(256))\n"
      "qualities = bytes(33 + i % 40 for i in range(256))\n"
      "out = []\n"
      "for i in range(" +
          std::to_string(megabytes * 4500) +
          "):\n"
          "    out.append(b\"@r%d\\n%s\\n+\\n%s\\n\" % (i, os.urandom(100).translate(bases), "
          "os.urandom(100).translate(qualities)))\n"
          "sys.stdout.buffer.write(b\"\".join(out))' > reads.fastq && bgzip -c reads.fastq > "
          "reads.fastq.bgz\n");
  ASSERT_EQ(made.status, 0) << made.err;
}

// -j beyond the processors gives one file no more decoding threads, so no more memory.
TEST(HostileInputTest, ManyThreadsOnOneFileKeepMemoryBounded) {
  SKIP_UNDER_SANITIZER();
  TempDir dir;
  write_reads(dir, 25);
  for (const char* threads : {"2", "1024"}) {
    SCOPED_TRACE(threads);
    const Measured run = measure(
        dir, std::string("check --output-format compact -j ") + threads + " reads.fastq.bgz");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.report, "");
    EXPECT_GT(run.peak_mib, 0);
    EXPECT_LT(run.peak_mib, kPeakLimitMib);
  }
  // Under an address-space limit the threads and pools that cannot be had are done without:
  // the file is still read whole, never reported as a failure to allocate.
  for (const char* threads : {"3", "1024"}) {
    SCOPED_TRACE(threads);
    const auto limited =
        run_script(dir, std::string("ulimit -v 300000\n\"$SEQVET\" check -j ") + threads +
                            " --output-format compact reads.fastq.bgz\n");
    EXPECT_EQ(limited.out, "");
    EXPECT_EQ(limited.status, 0);
  }
}

}  // namespace
}  // namespace seqvet::test
