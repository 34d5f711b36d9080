// End-to-end tests of `seqvet merge`: the JSON reports of runs over single files merge into the
// report of one run over all of them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

namespace fs = std::filesystem;

// A tree with findings of both severities, a file that cannot be read to its end, a file of
// unknown format named explicitly and paths whose order is not plain string order.
void make_tree(const TempDir& dir) {
  fs::create_directories(dir.path() / "data");
  fs::copy(fs::path(SEQVET_SOURCE_DIR) / "examples", dir.path() / "data/examples",
           fs::copy_options::recursive);
  dir.write("data/dir/a.bed", "chr1\t5\t2\n");
  dir.write("data/dir-2/b.bed", "chr1\t1\t2\r\n");
  dir.write("data/cut.vcf.gz", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10));
  dir.write("notes.txt", "plain prose\n");
}

// The files one `check data notes.txt` run checks, in its order.
std::vector<std::string> listed_files(const TempDir& dir) {
  const auto json = run_seqvet(
      {"check", "--output-format", "json", "--max-errors", "0", "data", "notes.txt"}, dir.path());
  std::vector<std::string> files;
  constexpr std::string_view kPath = "      \"path\": \"";
  std::istringstream in(json.out);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(kPath) && line.ends_with("\",")) {
      files.push_back(line.substr(kPath.size(), line.size() - kPath.size() - 2));
    }
  }
  return files;
}

TEST(MergeCliTest, ReportsOfSingleFilesMergeIntoTheReportOfOneRun) {
  TempDir dir;
  make_tree(dir);
  const auto whole =
      run_seqvet({"check", "--output-format", "json", "data", "notes.txt"}, dir.path());
  ASSERT_EQ(whole.status, 1);
  std::vector<std::string> files = listed_files(dir);
  ASSERT_GE(files.size(), 15u);

  // One report per file, handed to merge in a shuffled order, as a gather step may.
  std::vector<std::string> reports;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string report = "reports/" + std::to_string(i) + ".json";
    fs::create_directories(dir.path() / "reports");
    const auto single = run_seqvet({"check", "--output-format", "json", "--", files[i]}, dir.path(),
                                   {}, (dir.path() / report).string());
    ASSERT_LE(single.status, 1) << single.err;
    reports.push_back(report);
  }
  std::shuffle(reports.begin(), reports.end(), std::mt19937(27));
  std::vector<std::string> args = {"merge", "-o", "merged.json"};
  args.insert(args.end(), reports.begin(), reports.end());
  const auto merged = run_seqvet(args, dir.path());
  EXPECT_EQ(merged.status, whole.status);
  EXPECT_EQ(merged.out, "");
  EXPECT_EQ(merged.err, "");
  EXPECT_EQ(normalize_elapsed(dir.read("merged.json")), normalize_elapsed(whole.out));
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "merged.json").c_str(), &st), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);  // as a plain create would make it

  // The same report in the other formats, on standard output; a report given twice counts once.
  args = {"merge", "--output-format", "text", reports[0]};
  args.insert(args.end(), reports.begin(), reports.end());
  const auto text = run_seqvet(args, dir.path());
  const auto whole_text = run_seqvet({"check", "data", "notes.txt"}, dir.path());
  EXPECT_EQ(normalize_elapsed(text.out), normalize_elapsed(whole_text.out));
  EXPECT_EQ(text.status, whole_text.status);
}

TEST(MergeCliTest, StatusFollowsTheFindingsAndTimesAreSummed) {
  TempDir dir;
  dir.write("warn.fa", ">s\r\nACGT\r\n");
  dir.write("clean.bed", "chr1\t1\t2\n");
  for (const std::string name : {"warn.fa", "clean.bed"}) {
    run_seqvet({"check", "--output-format", "json", name}, dir.path(), {},
               (dir.path() / (name + ".json")).string());
  }
  auto set_elapsed = [&](const std::string& report, const std::string& value) {
    std::string text = dir.read(report);
    const std::size_t at = text.find("\"elapsed_seconds\": ");
    text.replace(at, text.find('\n', at) - at, "\"elapsed_seconds\": " + value);
    dir.write(report, text);
  };
  set_elapsed("warn.fa.json", "0.25");
  set_elapsed("clean.bed.json", "1.5");
  const auto merged = run_seqvet({"merge", "warn.fa.json", "clean.bed.json"}, dir.path());
  EXPECT_EQ(merged.status, 0);  // warnings alone pass
  EXPECT_NE(merged.out.find("\"total_warnings\": 1,"), std::string::npos);
  EXPECT_NE(merged.out.find("\"elapsed_seconds\": 1.75\n}\n"), std::string::npos) << merged.out;
  EXPECT_EQ(run_seqvet({"merge", "--strict", "warn.fa.json"}, dir.path()).status, 1);
  const auto quiet = run_seqvet({"merge", "-q", "-o", "q.json", "clean.bed.json"}, dir.path());
  EXPECT_EQ(quiet.status, 0);
  EXPECT_FALSE(fs::exists(dir.path() / "q.json"));
  const auto stats =
      run_seqvet({"merge", "--statistics", "--output-format", "text", "warn.fa.json"}, dir.path());
  EXPECT_EQ(stats.out, "1  GLB001  warning  Windows CRLF (\\r\\n) line endings detected\n");
}

TEST(MergeCliTest, WhatCannotBeMergedFailsNamingTheReportAndLeavesNoOutput) {
  TempDir dir;
  dir.write("ok.bed", "chr1\t1\t2\n");
  run_seqvet({"check", "--output-format", "json", "ok.bed"}, dir.path(), {},
             (dir.path() / "ok.json").string());
  dir.write("text.txt", "Checked 1 file\n");
  std::string other = dir.read("ok.json");
  other.replace(other.find("\"files_checked\""), 15, "\"files_seen\"");
  dir.write("other.json", other);
  struct Case {
    std::string report;
    std::string error;
  };
  const Case cases[] = {
      {"missing.json",
       "Error: Failed to merge reports: 'missing.json': No such file or directory (os error 2)\n"},
      {"text.txt",
       "Error: Failed to merge reports: 'text.txt': not a JSON report of seqvet check: line 1: "
       "expected an object\n"},
      {"other.json",
       "Error: Failed to merge reports: 'other.json': not a JSON report of seqvet check: line 2: "
       "unknown key \"files_seen\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    const auto merged = run_seqvet({"merge", "-o", "out.json", "ok.json", c.report}, dir.path());
    EXPECT_EQ(merged.status, 1);
    EXPECT_EQ(merged.out, "");
    EXPECT_EQ(merged.err, c.error);
    EXPECT_FALSE(fs::exists(dir.path() / "out.json"));
  }
  // No report: a run over no files, as a scatter over no files gives.
  const auto none = run_seqvet({"merge"}, dir.path());
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(normalize_elapsed(none.out),
            "{\n  \"files_checked\": 0,\n  \"total_errors\": 0,\n  \"total_warnings\": 0,\n"
            "  \"file_reports\": [],\n  \"elapsed_seconds\": 0\n}\n");
  // Nothing but the merged report is left beside it.
  ASSERT_EQ(run_seqvet({"merge", "-o", "out.json", "ok.json"}, dir.path()).status, 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"ok.bed", "ok.json", "other.json", "out.json", "text.txt"}));
}

}  // namespace
}  // namespace seqvet::test
