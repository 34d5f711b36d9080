// Robustness of `seqvet check` over the shared corpus of real files, valid and broken: every run
// ends in bounded time with status 0 or 1, and its JSON report parses and adds up.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

namespace fs = std::filesystem;

// The limit applies to one run of the program, and one run may cover the whole corpus.
constexpr auto kRunDeadline = std::chrono::seconds(120);
constexpr std::size_t kBatchSize = 300;

// The corpus lies beside the source directory, not in it, so it can be absent; SetUp skips the
// tests in that case.
fs::path corpus_dir() { return fs::path(SEQVET_SOURCE_DIR) / ".." / "shared" / "corpus"; }

// Kills the processes whose parent is this process (the seqvet run that overstayed).
void kill_children() {
  const std::string self = std::to_string(getpid());
  // Entries of /proc that are not processes have no readable stat file, so the extraction below
  // fails and they are passed over.
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, comm, state, ppid;
    // The stat file begins with pid, name, state and parent pid: "12 (seqvet) S 7" gives ppid 7.
    // The comparison is done on text, so just the pid to kill is converted to a number.
    if (stat >> pid >> comm >> state >> ppid && ppid == self) {
      kill(std::stoi(pid), SIGKILL);
    }
  }
}

// run_seqvet with a deadline: a run that does not end in time is killed and reported as a hang.
RunResult run_bounded(const std::vector<std::string>& args, const std::string& stdout_path) {
  // run_seqvet blocks, so it needs a thread of its own. The launch policy must be async: a
  // deferred call would make wait_for return deferred and never timeout. Capturing by reference
  // works because get() below waits for the thread before the arguments go away.
  auto run = std::async(std::launch::async,
                        [&] { return run_seqvet(args, fs::current_path(), {}, stdout_path); });
  if (run.wait_for(kRunDeadline) == std::future_status::timeout) {
    // The kill must come before get(), which would otherwise wait for the hung process without
    // limit. The failure is recorded without leaving the function, so the caller still receives a
    // result.
    kill_children();
    ADD_FAILURE() << "seqvet did not finish within the deadline: " << args.back();
  }
  return run.get();
}

// Checks a JSON report with python3's json module: key order, totals equal to the sums, counts
// equal to the diagnostics of each severity, one report per path. Prints "problem: ..." lines
// and one "path: ..." line per report.
constexpr const char* kValidator = R"PY(
import json, re, sys
problems = []
def problem(text):
    problems.append(text)
with open(sys.argv[1], "rb") as f:
    raw = f.read()
doc = json.loads(raw.decode("utf-8"))
top = ["files_checked", "total_errors", "total_warnings", "file_reports", "elapsed_seconds"]
rep = ["path", "format", "errors", "warnings", "diagnostics", "lines_scanned"]
diag = ["code", "severity", "message", "file_path", "line_number", "col_number",
        "line_content", "help", "auto_fixable"]
if list(doc) != top: problem("top-level keys %r" % list(doc))
if not raw.endswith(b"}\n") or raw.endswith(b"}\n\n"): problem("document end")
reports = doc["file_reports"]
if doc["files_checked"] != len(reports): problem("files_checked %d for %d reports" % (doc["files_checked"], len(reports)))
if doc["total_errors"] != sum(r["errors"] for r in reports): problem("total_errors")
if doc["total_warnings"] != sum(r["warnings"] for r in reports): problem("total_warnings")
for r in reports:
    if list(r) != rep: problem("report keys %r" % list(r))
    ds = r["diagnostics"]
    errors = sum(1 for d in ds if d["severity"] == "Error")
    warnings = sum(1 for d in ds if d["severity"] == "Warning")
    if (r["errors"], r["warnings"]) != (errors, warnings) or errors + warnings != len(ds):
        problem("%s: counts %d/%d for %d errors, %d warnings" % (r["path"], r["errors"], r["warnings"], errors, warnings))
    for d in ds:
        if list(d) != diag: problem("%s: diagnostic keys %r" % (r["path"], list(d)))
        elif d["file_path"] != r["path"] or d["line_number"] < 1 or \
             d["line_number"] > r["lines_scanned"] + 1 or \
             not re.fullmatch(r"[A-Z]{2,3}[0-9]{3}", d["code"]):
            problem("%s: diagnostic %r" % (r["path"], d))
for p in problems[:20]:
    print("problem: " + p)
print("errors: %d" % doc["total_errors"])
for r in reports:
    print("path: " + r["path"])
)PY";

// The validator's output in parsed form. Paths keep the order and the duplicates of the report,
// and has_errors stays false if the script dies before it prints its total.
struct Validation {
  bool has_errors = false;
  std::vector<std::string> problems;
  std::vector<std::string> paths;
};

Validation validate_json(const fs::path& report) {
  TempDir dir;
  const auto script = dir.write("validate.py", kValidator);
  // Standard error is merged into the pipe, so a Python traceback, for example from a report that
  // is not JSON, arrives as lines that end up in problems.
  const std::string command = "python3 '" + script.string() + "' '" + report.string() + "' 2>&1";
  Validation result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    result.problems.push_back("cannot run python3");
    return result;
  }
  std::string output;
  char chunk[65536];
  // The pipe is drained before pclose, since a script with much to print would block on a full
  // pipe or be cut off.
  for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
  const int status = pclose(pipe);
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("path: ", 0) == 0) {
      // "path: " has six characters, so the rest of the line is the path as reported.
      result.paths.push_back(line.substr(6));
    } else if (line.rfind("errors: ", 0) == 0) {
      result.has_errors = line != "errors: 0";
    } else {
      // Whatever has neither prefix counts as a problem: the script's own "problem: " lines and
      // the lines of a traceback alike.
      result.problems.push_back(line);
    }
  }
  // This is the wait status from pclose, not the bare exit code: an exit with 1 shows as 256. A
  // script that fails without printing is caught here.
  if (status != 0)
    result.problems.push_back("python3 exited with status " + std::to_string(status));
  return result;
}

std::vector<std::string> corpus_files() {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(corpus_dir())) {
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  // Directory iteration has no fixed order; sorting gives the same batches on each run over the
  // same files.
  std::sort(files.begin(), files.end());
  return files;
}

class CorpusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(corpus_dir())) GTEST_SKIP() << "no corpus at " << corpus_dir();
  }

  // Runs check with `args` and returns the validated report; every failure is recorded.
  Validation check_json(std::vector<std::string> args) {
    // The fixed options go in front, so the caller's last path stays last and is the one that
    // run_bounded names when a run hangs.
    args.insert(args.begin(), {"check", "--output-format", "json"});
    const auto report = out_.path() / "report.json";
    const auto result = run_bounded(args, report.string());
    // These are expectations, not assertions, so a bad status still lets the report be validated
    // and returned.
    EXPECT_TRUE(result.status == 0 || result.status == 1) << "status " << result.status;
    EXPECT_EQ(result.err, "");
    auto validation = validate_json(report);
    for (const auto& p : validation.problems) ADD_FAILURE() << p;
    // Warnings alone must leave status 0; one error anywhere in the report must give 1.
    EXPECT_EQ(result.status, validation.has_errors ? 1 : 0);
    return validation;
  }

  TempDir out_;
};

TEST_F(CorpusTest, WholeDirectoryInEveryFormat) {
  const auto whole = check_json({corpus_dir().string()});
  // Without a lower bound, an almost empty corpus would pass the comparisons below while testing
  // nothing.
  EXPECT_GT(whole.paths.size(), 100u);
  for (const char* format : {"vcf", "fastq", "fasta", "bed", "gff3", "gtf", "sam"}) {
    SCOPED_TRACE(format);
    // Forcing a format sends each file through that format's reader, including files of other
    // kinds. The sums in the report must also hold with --max-errors in force, and the number of
    // files must not depend on the format.
    const auto forced =
        check_json({"--format", format, "--max-errors", "5", corpus_dir().string()});
    EXPECT_EQ(forced.paths.size(), whole.paths.size());
  }
}

TEST_F(CorpusTest, EveryFileGivenByNameGetsOneReport) {
  const auto files = corpus_files();
  for (std::size_t start = 0; start < files.size(); start += kBatchSize) {
    // The last batch may be short: 650 files would give batches of 300, 300 and 50.
    const std::vector<std::string> batch(
        files.begin() + static_cast<std::ptrdiff_t>(start),
        files.begin() + static_cast<std::ptrdiff_t>(std::min(files.size(), start + kBatchSize)));
    const auto validation = check_json(batch);
    // A multiset ignores the order of the reports but counts repeats, so a path reported twice
    // fails just as a missing one does.
    const std::multiset<std::string> reported(validation.paths.begin(), validation.paths.end());
    EXPECT_EQ(reported, std::multiset<std::string>(batch.begin(), batch.end()))
        << "batch starting at " << batch.front();
  }
}

}  // namespace
}  // namespace seqvet::test
