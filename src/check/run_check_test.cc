/*
 * Checks the single-file and whole-run entry points against real paths: ones that do not exist,
 * and small files written under the system temporary directory. Where the open must fail the tests
 * call check_file directly; where reports are gathered and summed they go through run_check. The
 * directory names carry the process id, so test processes running at once do not share files.
 */
#include "check/run_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace seqvet {
namespace {

namespace fs = std::filesystem;

TEST(RunCheckTest, FileThatCannotBeOpenedGetsOneReadFailure) {
  const FileReport report = check_file("/nonexistent/dir/calls.vcf", CheckOptions{});
  EXPECT_EQ(report.path, "/nonexistent/dir/calls.vcf");
  // The .vcf suffix does not give the report a format when the open fails.
  EXPECT_FALSE(report.format);
  EXPECT_EQ(report.errors, 1u);
  EXPECT_EQ(report.warnings, 0u);
  EXPECT_EQ(report.lines_scanned, 0u);
  ASSERT_EQ(report.diagnostics.size(), 1u);
  const Diagnostic& d = report.diagnostics[0];
  EXPECT_EQ(d.code(), "GLB002");
  EXPECT_EQ(d.severity, Severity::Error);
  EXPECT_EQ(d.line_number, 0u);
  EXPECT_FALSE(d.col_number);
  EXPECT_FALSE(d.line_content);
  EXPECT_EQ(d.message, "Failed to read file: No such file or directory (os error 2)");
  EXPECT_EQ(d.help,
            "Check that the file is readable and, if compressed, that the gzip data is not corrupt "
            "or truncated");
  EXPECT_FALSE(d.auto_fixable());
}

TEST(RunCheckTest, UnknownNameThatCannotBeOpenedIsAReadFailure) {
  // Whatever it holds, a file that cannot be read cannot pass.
  const FileReport report = check_file("/nonexistent/notes", CheckOptions{});
  // An assertion that ends the test, because the next line indexes the first element.
  ASSERT_EQ(report.diagnostics.size(), 1u);
  EXPECT_EQ(report.diagnostics[0].code(), "GLB002");
  EXPECT_EQ(report.errors, 1u);
}

TEST(RunCheckTest, SumsReportsInListOrder) {
  const fs::path dir = fs::temp_directory_path() / ("seqvet_run_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "b.bed") << "chr1\t5\t1\n";           // one error
  std::ofstream(dir / "a.bed") << "chr1\t1\t5\tx\t0\t*\n";  // one warning
  std::ofstream(dir / "c.txt") << "prose\n";                // unknown format: one warning
  // b.bed is reached twice, by its own name and through the directory, yet the run reports three
  // files, so a repeated path is checked once.
  auto summary =
      run_check({(dir / "b.bed").string(), dir.string() + "/c.txt", dir.string()}, CheckOptions{});
  // Removed before the assertions, since a failing ASSERT returns at once and would leave the
  // directory behind.
  fs::remove_all(dir);
  ASSERT_TRUE(summary);
  ASSERT_EQ(summary->files_checked, 3u);
  EXPECT_EQ(summary->file_reports[0].path, (dir / "a.bed").string());
  EXPECT_EQ(summary->file_reports[1].path, (dir / "b.bed").string());
  EXPECT_EQ(summary->file_reports[2].path, dir.string() + "/c.txt");
  EXPECT_EQ(summary->total_errors, 1u);
  EXPECT_EQ(summary->total_warnings, 2u);
  EXPECT_GE(summary->elapsed_seconds, 0.0);
}

// Issue 18: a run that prints nothing keeps no findings, only their counts, so its memory does
// not grow with what it finds.
TEST(RunCheckTest, QuietRunKeepsCountsOnly) {
  const fs::path dir = fs::temp_directory_path() / ("seqvet_quiet_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Both lines start past their end (5 > 1 and 9 > 2), which makes the two errors; the strand "*"
  // of the second adds the warning.
  std::ofstream(dir / "b.bed") << "chr1\t5\t1\tx\t0\t+\nchr1\t9\t2\tx\t0\t*\n";
  CheckOptions options;
  options.quiet = true;
  auto summary = run_check({dir.string()}, options);
  fs::remove_all(dir);
  ASSERT_TRUE(summary);
  ASSERT_EQ(summary->files_checked, 1u);
  EXPECT_EQ(summary->total_errors, 2u);
  EXPECT_EQ(summary->total_warnings, 1u);
  EXPECT_TRUE(summary->file_reports[0].diagnostics.empty());

  // The same holds for a report made without reading a line: the error is counted and its finding
  // dropped.
  const FileReport unreadable = check_file("/nonexistent/dir/calls.vcf", options);
  EXPECT_EQ(unreadable.errors, 1u);
  EXPECT_TRUE(unreadable.diagnostics.empty());
}

}  // namespace
}  // namespace seqvet
