/*
 * Tests the pair check by linting two FASTQ texts on two threads and comparing the findings of
 * both reports. The helpers build the texts and run them through lint_fastq with one ReadPairSide
 * each, and the expected rows give rule, line and column. Other tests use the sides directly, to
 * see that turns do not overlap and that a side ended unused does not block the other.
 */
#include "linters/read_pair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "linters/fastq.h"
#include "linters/lint_test_util.h"

namespace seqvet {
namespace {

using testing::Row;
using testing::rows;

// Records with these read names, each suffixed with `mark`.
std::string fastq(const std::vector<std::string>& names, const std::string& mark) {
  std::string text;
  for (const std::string& name : names) text += "@" + name + mark + " x\nACGT\n+\nIIII\n";
  return text;
}

// Gives r0 to r(count - 1) without number `skip`; the default -1 matches no number. names(5, 2) is
// r0, r1, r3, r4.
std::vector<std::string> names(int count, int skip = -1) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    if (i != skip) out.push_back(std::string(1, 'r').append(std::to_string(i)));
  }
  return out;
}

struct PairReports {
  FileReport first;
  FileReport second;
};

// Lints the two texts as a pair, each on a thread of its own.
PairReports lint_pair(const std::string& first, const std::string& second,
                      std::uint64_t max_errors = 50, bool take_turns = false) {
  const auto lint = [&](const std::string& text, ReadPairSide& side) {
    std::string path = (std::filesystem::temp_directory_path() / "seqvet_pair_XXXXXX").string();
    // Fills in the X's of `path` in place and creates the file, so the two threads get different
    // files.
    const int fd = mkstemp(path.data());
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    CheckOptions options;
    options.max_errors = max_errors;
    auto source = open_input(path);
    FileReport report = lint_fastq(path, *source, options, &side);
    std::remove(path.c_str());
    return report;
  };
  ReadPair pair("r1.fq", "r2.fq", take_turns);
  PairReports reports;
  std::thread thread([&] { reports.first = lint(first, pair.first()); });
  // The calling thread is the second side. It waits before linting, so that with take_turns its
  // work starts only once the first side hands over.
  pair.second_waits_its_turn();
  reports.second = lint(second, pair.second());
  thread.join();
  return reports;
}

TEST(ReadPairTest, FindsTheFirstDifferenceAndTheFileThatEndsFirst) {
  // Enough records for several batches to pass between the threads.
  const int n = 20000;
  const struct {
    std::string_view name;
    std::string first;
    std::string second;
    std::vector<Row> first_rows;
    std::vector<Row> second_rows;
  } cases[] = {
      {"mates by /1 and /2", fastq(names(n), "/1"), fastq(names(n), "/2"), {}, {}},
      {"one read missing",
       fastq(names(n), ""),
       fastq(names(n, 9000), ""),
       {},
       {{"FQ007", 9000 * 4 + 1, 2}, {"FQ008", (n - 1) * 4, std::nullopt}}},
      {"first cut short",
       fastq(names(n - 1), ""),
       fastq(names(n), ""),
       {{"FQ008", (n - 1) * 4, std::nullopt}},
       {}},
      {"second cut short",
       fastq(names(n), ""),
       fastq(names(5), ""),
       {},
       {{"FQ008", 20, std::nullopt}}},
      {"an empty file", "", fastq(names(3), ""), {{"FQ008", 0, std::nullopt}}, {}},
      {"names differ in their other words only", "@a 1\nA\n+\nI\n", "@a 2\nA\n+\nI\n", {}, {}},
      {"a name that is not its mate's",
       "@a/1\nA\n+\nI\n",
       "@a/3\nA\n+\nI\n",
       {},
       {{"FQ007", 1, 2}}},
  };
  for (const bool take_turns : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (take_turns ? ", taking turns" : ""));
      const PairReports reports = lint_pair(c.first, c.second, 50, take_turns);
      EXPECT_EQ(rows(reports.first), c.first_rows);
      EXPECT_EQ(rows(reports.second), c.second_rows);
    }
  }
}

TEST(ReadPairTest, SidesTakingTurnsNeverRunAtOnce) {
  // Each side marks itself running between its calls into the pair; taking turns, the two marks
  // never overlap, whichever side ends first.
  for (const int second_records : {50000, 20000, 60000}) {
    SCOPED_TRACE(second_records);
    ReadPair pair("r1.fq", "r2.fq", true);
    std::atomic<int> running{0};
    std::atomic<int> overlaps{0};
    const auto run_side = [&](ReadPairSide& side, int records, bool second) {
      const CheckOptions options;
      LintContext ctx(second ? "r2.fq" : "r1.fq", options, FileFormat::Fastq);
      if (second) pair.second_waits_its_turn();
      for (int i = 0; i < records; ++i) {
        if (running.fetch_add(1) != 0) overlaps.fetch_add(1);
        const std::string header = "@r" + std::to_string(i);
        ctx.line_number = static_cast<std::uint64_t>(i) * 4 + 1;
        // The mark comes off before on_record, where this side may wait while the other runs.
        running.fetch_sub(1);
        side.on_record(ctx, header);
      }
      side.on_end(ctx);
    };
    std::thread first([&] { run_side(pair.first(), 50000, false); });
    run_side(pair.second(), second_records, true);
    first.join();
    EXPECT_EQ(overlaps.load(), 0);
  }
}

TEST(ReadPairTest, MessagesNameBothRecords) {
  const PairReports shifted = lint_pair(fastq(names(5), ""), fastq(names(5, 2), ""));
  ASSERT_EQ(shifted.second.diagnostics.size(), 2u);
  EXPECT_EQ(shifted.second.diagnostics[0].message,
            "Read 'r3' of record 3 does not match its mate 'r2' on line 9 of 'r1.fq': the paired "
            "files are out of step from here on");
  EXPECT_EQ(shifted.second.diagnostics[1].message,
            "File ends after 4 records, but its mate 'r1.fq' goes on (record 5 on line 17)");
}

TEST(ReadPairTest, AStopAtTheErrorLimitIsNotAnEnd) {
  // The second file stops at its first error: the records after it are not compared.
  const std::string bad = "@r0\nAC-T\n+\nIIII\n" + fastq(names(3), "");
  const PairReports reports = lint_pair(fastq(names(10), ""), bad, 1);
  EXPECT_EQ(rows(reports.first), std::vector<Row>{});
  EXPECT_EQ(rows(reports.second), (std::vector<Row>{{"FQ004", 2, 3}}));
}

TEST(ReadPairTest, AnUnusedSideLetsTheOtherFileGoOnAlone) {
  ReadPair pair("r1.fq", "r2.fq");
  // Ended before the second side starts, so next_entry finds the state past kRunning and returns
  // nothing instead of waiting for names that no thread will send.
  pair.first().finish_unused();
  std::string path = (std::filesystem::temp_directory_path() / "seqvet_pair_XXXXXX").string();
  const int fd = mkstemp(path.data());
  const std::string text = fastq(names(10000), "");
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  auto source = open_input(path);
  const FileReport report = lint_fastq(path, *source, CheckOptions{}, &pair.second());
  std::remove(path.c_str());
  EXPECT_EQ(rows(report), std::vector<Row>{});
}

}  // namespace
}  // namespace seqvet
