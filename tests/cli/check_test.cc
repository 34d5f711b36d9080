// End-to-end tests of `seqvet check`: report formats, exit statuses, input expansion and
// files that cannot be read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

namespace fs = std::filesystem;

// A VCF whose lines end in CR LF: one GLB001 warning and nothing else.
const std::string kCrlfVcf =
    "##fileformat=VCFv4.2\r\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\r\n"
    "chr1\t100\t.\tA\tG\t.\tPASS\t.\r\n";

// One warning (unsorted) and one error (POS 0).
const std::string kFaultyVcf =
    "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
    "chr1\t200\t.\tA\tG\t.\tPASS\t.\n"
    "chr1\t150\t.\tA\tG\t.\tPASS\t.\n"
    "chr1\t0\t.\tA\tG\t.\tPASS\t.\n";

TEST(CheckCliTest, TextReportIsExact) {
  TempDir dir;
  dir.write("calls.vcf", kFaultyVcf);
  const auto result = run_seqvet({"check", "calls.vcf"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  // The elapsed time differs from run to run, so it is normalised before the comparison; the
  // expected text has X.XXs in its place.
  EXPECT_EQ(
      normalize_elapsed(result.out),
      "warning[VCF004]: Unsorted coordinates: POS 150 is smaller than previous POS 200 on "
      "contig 'chr1'\n"
      "  --> calls.vcf:4:6\n"
      "      |\n"
      "  4 | chr1\t150\t.\tA\tG\t.\tPASS\t.\n"
      "      |      ^^^^\n"
      "      |\n"
      "  = help: Run `seqvet fix --sort <file>` to coordinate-sort the VCF\n"
      "\n"
      "error[VCF003]: Invalid coordinate: POS is 0 (VCF is 1-based, coordinates must be >= 1)\n"
      "  --> calls.vcf:5:6\n"
      "      |\n"
      "  5 | chr1\t0\t.\tA\tG\t.\tPASS\t.\n"
      "      |      ^^^^\n"
      "      |\n"
      "  = help: VCF uses 1-based closed coordinates. Change POS to a positive integer\n"
      "\n"
      "Checked 1 file: 1 error, 1 warning in X.XXs\n");
}

// Bold yellow (1;33) marks warnings and bold red (1;31) errors, in the heading of a finding and
// again in the counts of the summary. Pieces are enough here, as TextReportIsExact holds the full
// wording.
TEST(CheckCliTest, ForcedColourStylesTheReport) {
  TempDir dir;
  dir.write("calls.vcf", kFaultyVcf);
  const auto result =
      run_seqvet({"check", "calls.vcf"}, dir.path(), {"NO_COLOR", "CLICOLOR_FORCE=1"});
  EXPECT_EQ(result.status, 1);
  // rfind with position 0 can match at the very start alone, so this is a prefix test; find would
  // also accept the heading further down.
  EXPECT_EQ(result.out.rfind("\x1b[1;33mwarning\x1b[0m\x1b[1;33m[VCF004]\x1b[0m: \x1b[1m", 0), 0u);
  EXPECT_NE(result.out.find("\x1b[1;31m1 error\x1b[0m, \x1b[1;33m1 warning\x1b[0m"),
            std::string::npos);
}

// Walking `.` puts `./` before the file names. clean.bed is walked too and adds no line. The
// letter in front of a rule code is the severity: [WVCF004] is a warning, [EVCF003] an error.
TEST(CheckCliTest, CompactReportHasNoSummary) {
  TempDir dir;
  dir.write("calls.vcf", kFaultyVcf);
  dir.write("clean.bed", "chr1\t1\t2\n");
  auto result = run_seqvet({"check", "--output-format", "compact", "."}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "./calls.vcf:4:6: [WVCF004] Unsorted coordinates: POS 150 is smaller than previous POS "
            "200 on contig 'chr1'\n"
            "./calls.vcf:5:6: [EVCF003] Invalid coordinate: POS is 0 (VCF is 1-based, coordinates "
            "must be >= 1)\n");
  result = run_seqvet({"check", "--output-format", "compact", "clean.bed"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
}

TEST(CheckCliTest, JsonReportIsExact) {
  TempDir dir;
  // Three lines end in CR LF but one GLB001 is reported, at the first of them:
  // `##fileformat=VCFv4.2` has 20 characters, so the CR stands in column 21.
  dir.write("data/calls.vcf", kCrlfVcf);
  // A file of unknown format that is named on the command line gets its own report, with a null
  // format and no lines scanned. Met while walking a directory it would be passed over, as
  // NothingFoundUnderTheDirectoriesIsNoted shows.
  dir.write("data/notes.txt", "plain prose\n");
  const auto result = run_seqvet(
      {"check", "--output-format", "json", "data/calls.vcf", "data/notes.txt"}, dir.path());
  EXPECT_EQ(result.status, 0);
  // The raw string fixes key order, indentation and the final newline. The doubled backslashes are
  // really in the output: JSON escapes the backslash of a message that spells out \r\n.
  EXPECT_EQ(normalize_elapsed(result.out), R"({
  "files_checked": 2,
  "total_errors": 0,
  "total_warnings": 2,
  "file_reports": [
    {
      "path": "data/calls.vcf",
      "format": "Vcf",
      "errors": 0,
      "warnings": 1,
      "diagnostics": [
        {
          "code": "GLB001",
          "severity": "Warning",
          "message": "Windows CRLF (\\r\\n) line endings detected",
          "file_path": "data/calls.vcf",
          "line_number": 1,
          "col_number": 21,
          "line_content": null,
          "help": "Run `seqvet fix <file>` to convert CRLF to Unix (\\n) line endings",
          "auto_fixable": true
        }
      ],
      "lines_scanned": 3
    },
    {
      "path": "data/notes.txt",
      "format": null,
      "errors": 0,
      "warnings": 1,
      "diagnostics": [
        {
          "code": "GLB004",
          "severity": "Warning",
          "message": "Unknown or unsupported file format for 'data/notes.txt'",
          "file_path": "data/notes.txt",
          "line_number": 1,
          "col_number": null,
          "line_content": null,
          "help": "Specify format explicitly with `--format <vcf|fastq|fasta|bed|gff3|gtf|sam>`",
          "auto_fixable": false
        }
      ],
      "lines_scanned": 0
    }
  ],
  "elapsed_seconds": 0
}
)");
}

TEST(CheckCliTest, SummaryFormsAndStatuses) {
  TempDir dir;
  dir.write("empty/.keep", "");  // a directory with no recognised file
  dir.write("warn.vcf", kCrlfVcf);
  dir.write("faulty.vcf", kFaultyVcf);
  // In the row that names warn.vcf twice, out is not compared; the loop looks for a part of the
  // summary instead.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {{"check", "empty"}, 0, "✔ Success: Checked 0 files in X.XXs. All clean!\n"},
      {{"check", "warn.vcf", "warn.vcf"}, 0, ""},  // checked once; warnings keep status 0
      {{"check", "-q", "faulty.vcf"}, 1, ""},
      {{"check", "-q", "warn.vcf"}, 0, ""},
      {{"check", "--output-format", "json", "-q", "faulty.vcf"}, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const auto result = run_seqvet(c.args, dir.path());
    EXPECT_EQ(result.status, c.status);
    // args[1] tells the rows apart: it is `warn.vcf` where the file follows `check` directly and
    // `-q` in the quiet row. That one row names the file twice, and the count must still be 1.
    if (c.args[1] == "warn.vcf") {
      EXPECT_NE(result.out.find("Checked 1 file: 0 errors, 1 warning in "), std::string::npos);
    } else {
      EXPECT_EQ(normalize_elapsed(result.out), c.out);
    }
    // Standard output is as it always was; the zero-file run adds a note on standard error.
    EXPECT_EQ(result.err, c.args[1] == "empty"
                              ? "Note: no file of a recognised format was found under 'empty'\n"
                              : "");
  }
}

// a.vcf has findings of its own, but standard output stays empty because a path beside it does not
// exist: no partial report is given. The status is 1, as for findings, not the 2 of a usage error.
TEST(CheckCliTest, MissingPathFailsTheWholeRun) {
  TempDir dir;
  dir.write("a.vcf", kFaultyVcf);
  const auto result = run_seqvet({"check", "a.vcf", "nope.vcf"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Error: Failed to check files: path 'nope.vcf' does not exist\n");
  const auto colored =
      run_seqvet({"check", "nope.vcf"}, dir.path(), {"NO_COLOR", "CLICOLOR_FORCE=1"});
  // The colour settings reach standard error too; the style covers the word `Error:` and is reset
  // before the message.
  EXPECT_EQ(colored.err,
            "\x1b[1;31mError:\x1b[0m Failed to check files: path 'nope.vcf' does not exist\n");
}

TEST(CheckCliTest, UnknownFormatIsAWarning) {
  TempDir dir;
  dir.write("x.txt", "notabs\n");
  const auto result = run_seqvet({"check", "--output-format", "compact", "x.txt"}, dir.path());
  EXPECT_EQ(result.status, 0);
  // GLB004 has no column, which JSON shows as null; the compact form writes 1 in its place.
  EXPECT_EQ(result.out, "x.txt:1:1: [WGLB004] Unknown or unsupported file format for 'x.txt'\n");
  // A forced format needs no inference.
  const auto forced =
      run_seqvet({"check", "-f", "bed", "--output-format", "compact", "x.txt"}, dir.path());
  // `notabs` holds no separator, so the whole line is one field out of the three that a BED record
  // needs.
  EXPECT_EQ(forced.out,
            "x.txt:1:1: [EBED002] BED record has fewer than 3 required fields (chrom, start, end): "
            "found 1\n");
}

// Two failures are covered: a compressed stream that ends too early and a file that opens but
// cannot be read. Both must end as an EGLB002 finding under the file's path, so that the run still
// gives a report.
TEST(CheckCliTest, ReadFailuresBecomeDiagnostics) {
  TempDir dir;
  std::string text = "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n";
  // Positions rise from 1 to 30000 and DP stays below 1000 (i = 28 gives 1036 % 1000 = 36), so the
  // records are valid and sorted, and the failure comes from the cut rather than from the content.
  for (int i = 1; i <= 30000; ++i) {
    text += "chr1\t" + std::to_string(i) +
            "\t.\tA\tG\t.\tPASS\tDP=" + std::to_string(i * 37 % 1000) + "\n";
  }
  dir.write("whole.vcf", text);
  // gzip -n leaves name and time out of the header, so equal text gives equal bytes, and -c keeps
  // whole.vcf. The directory is put in single quotes and must not contain one itself. The steps
  // below need the file, hence the fatal assertion.
  ASSERT_EQ(
      std::system(
          ("cd '" + dir.path().string() + "' && gzip -n -c whole.vcf > whole.vcf.gz").c_str()),
      0);
  const std::string gz = dir.read("whole.vcf.gz");
  // The first half keeps the gzip header and the beginning of the data but loses the end of the
  // stream.
  dir.write("cut.vcf.gz", gz.substr(0, gz.size() / 2));
  const auto result = run_seqvet({"check", "--output-format", "compact", "cut.vcf.gz"}, dir.path());
  EXPECT_EQ(result.status, 1);
  // The line number in front of the message depends on how much text was decoded before the cut,
  // so the message is searched for and the path is checked separately.
  const auto pos = result.out.find(": [EGLB002] Failed to read file: incomplete deflate stream\n");
  ASSERT_NE(pos, std::string::npos) << result.out;
  EXPECT_EQ(result.out.rfind("cut.vcf.gz:", 0), 0u);

  // On Linux /proc/self/mem can be opened, but reading it at offset 0 fails with EIO because
  // address 0 is not mapped. The check for a missing header still runs after the failure, which
  // gives the second finding.
  const auto mem =
      run_seqvet({"check", "-f", "vcf", "--output-format", "compact", "/proc/self/mem"});
  EXPECT_EQ(mem.out,
            "/proc/self/mem:1:1: [EGLB002] Failed to read file: Input/output error (os error 5)\n"
            "/proc/self/mem:1:1: [EVCF002] Missing '#CHROM' header line: VCF requires a "
            "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO header\n");
}

// A gzip file of several MiB is decoded ahead on helper threads when a file has three threads or
// more: the report is the one a single thread gives, for a whole file and for damaged ones.
TEST(CheckCliTest, LargeGzipReportsDoNotDependOnThreads) {
  TempDir dir;
  std::string text;
  // A linear congruential generator with a fixed seed: unsigned arithmetic wraps at 2^32, so the
  // text is the same in every run. The low bits of such a generator repeat quickly, so the uses
  // below shift 16 of them away. The first value is 3429651764; shifted it is 52332, and 52332 %
  // 20 = 12 makes the first read 102 bases long.
  std::uint32_t x = 7;
  auto next = [&] { return x = x * 1103515245 + 12345; };
  // The size is tested between records, so the last one may run past 9,000,000 bytes but is never
  // cut.
  for (int i = 0; text.size() < 9'000'000; ++i) {
    std::string bases;
    std::string quality;
    const int length = 90 + static_cast<int>((next() >> 16) % 20);
    for (int j = 0; j < length; ++j) {
      bases += "ACGT"[(next() >> 16) % 4];
      // Adding 0 to 39 to '!' reaches 'H' and takes in '@' and '+', so a quality line may begin
      // like a header or separator line.
      quality += static_cast<char>('!' + (next() >> 16) % 40);
    }
    // Reads 17, 5017, 10017 and so on lose their last quality character. A record takes at least
    // 191 bytes, so there are fewer than 47,200 reads and at most ten mismatches, below the
    // default limit of 50 errors that would stop the check early.
    if (i % 5000 == 17) quality.pop_back();  // a length mismatch now and then
    text += "@read" + std::to_string(i) + "\n" + bases + "\n+\n" + quality + "\n";
  }
  dir.write("reads.fastq", text);
  ASSERT_EQ(
      std::system(("cd '" + dir.path().string() + "' && gzip -n -1 -c reads.fastq > reads.fastq.gz")
                      .c_str()),
      0);
  const std::string gz = dir.read("reads.fastq.gz");
  // Guards the premise of the test: 3u << 20 is 3,145,728 bytes. With a much smaller file the
  // helper threads might not be used, and the comparison would show nothing.
  ASSERT_GT(gz.size(), 3u << 20);
  std::string damaged = gz;
  // XOR flips one bit, so the byte changes whatever its value was. At two thirds of the file the
  // damage lies inside the compressed data, after a long readable part.
  damaged[gz.size() * 2 / 3] = static_cast<char>(damaged[gz.size() * 2 / 3] ^ 0x40);
  dir.write("damaged.fastq.gz", damaged);
  dir.write("cut.fastq.gz", gz.substr(0, gz.size() * 3 / 4));
  for (const char* name : {"reads.fastq.gz", "damaged.fastq.gz", "cut.fastq.gz"}) {
    SCOPED_TRACE(name);
    // One thread gives the reference report; four is above the three from which decoding ahead
    // starts. The elapsed time is the one part that may differ.
    const auto one = run_seqvet({"check", "--output-format", "json", "-j", "1", name}, dir.path());
    const auto four = run_seqvet({"check", "--output-format", "json", "-j", "4", name}, dir.path());
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(four.status, one.status);
    EXPECT_EQ(normalize_elapsed(four.out), normalize_elapsed(one.out));
    // Read 17 lies near the start, so the damaged files hold a readable mismatch as well. The
    // search is case-sensitive and the file names have a lower-case `fastq`, so they cannot match.
    // Without this check two reports with no findings would pass as equal.
    EXPECT_NE(one.out.find("FQ"), std::string::npos);  // the mismatches are found
  }
}

// Issue 18: a file in a walked directory whose path is too long to open is reported, not skipped.
TEST(CheckCliTest, PathTooLongToOpenIsAReadFailure) {
  TempDir dir;
  // Each single name stays within the 255 bytes Linux allows, and 16 levels make a directory path
  // of 4 + 16 * 251 = 4020 bytes, still below the limit of 4096. The slash and the 104 bytes of
  // the file name bring it to 4125, so the directory's path fits and the file's does not.
  const std::string level(250, 'd');
  const std::string name = std::string(100, 'x') + ".vcf";
  std::string deep = "long";
  fs::create_directory(dir.path() / deep);
  // Built one level at a time through directory descriptors: the whole path is too long for a
  // single call.
  int fd = ::open((dir.path() / deep).c_str(), O_RDONLY | O_DIRECTORY);
  // Each step makes and opens the next level relative to the current descriptor, then closes the
  // parent, so one descriptor is held at a time. A failed call sets fd to -1, which ends the loop
  // and trips the assertion after it. deep grows along, as the expected report needs the whole
  // path.
  for (int i = 0; i < 16 && fd >= 0; ++i) {
    const int next = ::mkdirat(fd, level.c_str(), 0755) == 0
                         ? ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY)
                         : -1;
    ::close(fd);
    fd = next;
    deep += "/" + level;
  }
  ASSERT_GE(fd, 0) << std::strerror(errno);
  // The file is created relative to the deepest directory too. That directory is closed before the
  // assertion, which leaves the test when it fails.
  const int file = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::close(fd);
  ASSERT_GE(file, 0) << std::strerror(errno);
  // The outcome is stored rather than asserted at once, so that the file is closed in either case.
  // A short write counts as a failure.
  const bool written = ::write(file, kFaultyVcf.data(), kFaultyVcf.size()) ==
                       static_cast<ssize_t>(kFaultyVcf.size());
  ::close(file);
  ASSERT_TRUE(written);

  const auto result = run_seqvet({"check", "--output-format", "compact", "long"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            deep + "/" + name +
                ":0:1: [EGLB002] Failed to read file: File name too long (os error 36)\n");
}

// Issue 18: the error limit bounds a file of undecodable lines.
TEST(CheckCliTest, ErrorLimitStopsUndecodableLines) {
  TempDir dir;
  std::string lines;
  // The bytes FF and FE occur nowhere in valid UTF-8, so each line is an error of its own. With a
  // limit of 3 the report ends after the third, without a note about the remaining 9997.
  for (int i = 0; i < 10000; ++i) lines += "\xff\xfe\n";
  dir.write("bad.bed", lines);
  const auto result = run_seqvet(
      {"check", "--max-errors", "3", "--output-format", "compact", "bad.bed"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "bad.bed:1:1: [EGLB003] Invalid non-UTF-8 character in BED file\n"
            "bad.bed:2:1: [EGLB003] Invalid non-UTF-8 character in BED file\n"
            "bad.bed:3:1: [EGLB003] Invalid non-UTF-8 character in BED file\n");
}

// Issue 18: the JSON document is never lost; the path is shown with U+FFFD as in the other reports.
TEST(CheckCliTest, NonUtf8PathIsReplacedInJson) {
  TempDir dir;
  // Linux accepts the byte FF in a file name, though it is not valid UTF-8. The hex escape ends at
  // `n`, which is no hex digit; a letter from a to f there would be read as part of the escape.
  dir.write("bad\xFFname.vcf", kFaultyVcf);
  auto json = run_seqvet({"check", "--output-format", "json", "bad\xFFname.vcf"}, dir.path());
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.err, "");
  // EF BF BD is U+FFFD in UTF-8. The indentation is part of the search: six spaces for the path of
  // the file report, ten for the file_path of a finding inside it.
  EXPECT_NE(json.out.find("      \"path\": \"bad\xEF\xBF\xBDname.vcf\",\n"), std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("          \"file_path\": \"bad\xEF\xBF\xBDname.vcf\",\n"),
            std::string::npos);
  EXPECT_TRUE(json.out.ends_with("\n}\n"));
  auto compact = run_seqvet({"check", "--output-format", "compact", "bad\xFFname.vcf"}, dir.path());
  EXPECT_EQ(compact.out.rfind("bad\xEF\xBF\xBDname.vcf:4:6: [WVCF004]", 0), 0u);
}

// Issue 18: a report that could not be written fails the run, whatever was found; with --quiet
// nothing is written and nothing fails.
TEST(CheckCliTest, FullStandardOutputFailsTheRun) {
  // /dev/full refuses writes with ENOSPC, error 28, and serves as standard output here. warn.vcf
  // and clean.bed give status 0 when their report can be written, so a 1 for them comes from the
  // failed write.
  TempDir dir;
  dir.write("faulty.vcf", kFaultyVcf);
  dir.write("warn.vcf", kCrlfVcf);
  dir.write("clean.bed", "chr1\t1\t2\n");
  for (const char* format : {"text", "compact", "json"}) {
    for (const char* file : {"faulty.vcf", "warn.vcf", "clean.bed"}) {
      SCOPED_TRACE(std::string(format) + " " + file);
      const auto result =
          run_seqvet({"check", "--output-format", format, file}, dir.path(), {}, "/dev/full");
      // Compact output of a clean file writes nothing, so nothing can fail.
      const bool writes = std::string(format) != "compact" || std::string(file) != "clean.bed";
      EXPECT_EQ(result.status, writes ? 1 : 0);
      EXPECT_EQ(result.err, writes ? "Error: Failed to write report: No space left on device (os "
                                     "error 28)\n"
                                   : "");
    }
  }
  // warn.vcf gives 0 by itself, so a failed write would show; with faulty.vcf the status would be
  // 1 either way.
  const auto quiet = run_seqvet({"check", "-q", "warn.vcf"}, dir.path(), {}, "/dev/full");
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
}

// A rule left out by --select or --ignore is gone from the report, the counts, the error limit and
// the status alike. --strict judges what remains: the unsorted warning alone gives 0, with
// --strict it gives 1, and with both rules ignored a strict run gives 0 again.
TEST(CheckCliTest, SelectedRulesAloneAreReportedAndCounted) {
  TempDir dir;
  dir.write("calls.vcf", kFaultyVcf);
  // POS 0 on line 3, then an invalid REF on lines 4 and 5.
  dir.write("limit.vcf",
            "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
            "chr1\t0\t.\tA\tG\t.\tPASS\t.\n"
            "chr1\t5\t.\tR\tG\t.\tPASS\t.\n"
            "chr1\t6\t.\tR\tG\t.\tPASS\t.\n");
  dir.write("notes.txt", "plain prose\n");
  const std::string unsorted =
      "calls.vcf:4:6: [WVCF004] Unsorted coordinates: POS 150 is smaller than previous POS 200 on "
      "contig 'chr1'\n";
  const std::string pos_zero =
      "calls.vcf:5:6: [EVCF003] Invalid coordinate: POS is 0 (VCF is 1-based, coordinates must be "
      ">= 1)\n";
  // Begins at the colon so that a row can put file, line and column in front of it.
  const std::string bad_ref = ": [EVCF006] Invalid REF nucleotide 'R' (expected A, C, G, T, N)\n";
  struct Case {
    std::vector<std::string> options;
    std::string file;
    std::string out;
    int status;
  };
  const Case cases[] = {
      {{}, "calls.vcf", unsorted + pos_zero, 1},
      {{"--ignore", "VCF003"}, "calls.vcf", unsorted, 0},
      {{"--select", "VCF004"}, "calls.vcf", unsorted, 0},
      {{"--select", "VCF004", "--strict"}, "calls.vcf", unsorted, 1},
      {{"--ignore", "VCF004", "--strict"}, "calls.vcf", pos_zero, 1},
      {{"--ignore", "VCF003,VCF004", "--strict"}, "calls.vcf", "", 0},
      // Prefixes, lists and repetition; ignoring wins over selecting.
      {{"--select", "VCF00", "--ignore", "VCF004"}, "calls.vcf", pos_zero, 1},
      {{"--select", "BED,GLB", "--select", "FQ"}, "calls.vcf", "", 0},
      {{"--select", "VCF003, VCF004"}, "calls.vcf", unsorted + pos_zero, 1},
      {{"--ignore", "GLB004"}, "notes.txt", "", 0},
      // An ignored error does not count towards the limit: reading goes on to the next error.
      {{"--max-errors", "1"},
       "limit.vcf",
       "limit.vcf:3:6: [EVCF003] Invalid coordinate: POS is 0 (VCF is 1-based, coordinates must be "
       ">= 1)\n",
       1},
      {{"--max-errors", "1", "--ignore", "VCF003"}, "limit.vcf", "limit.vcf:4:1" + bad_ref, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"check", "--output-format", "compact"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(c.file);
    // Many rows share a file, so the trace prints the whole argument list.
    SCOPED_TRACE(::testing::PrintToString(args));
    const auto result = run_seqvet(args, dir.path());
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, c.status);
  }

  // Counts leave the findings out too.
  const auto json = run_seqvet(
      {"check", "--output-format", "json", "--ignore", "VCF004", "calls.vcf"}, dir.path());
  // This string belongs to the totals and the next one to the file's own entry, so both levels of
  // counting are covered.
  EXPECT_NE(json.out.find("\"total_errors\": 1,\n  \"total_warnings\": 0,"), std::string::npos);
  EXPECT_NE(json.out.find("\"errors\": 1,\n      \"warnings\": 0,"), std::string::npos);
  // calls.vcf has plain line ends and a known format, so no GLB rule applies and the run counts as
  // clean despite its VCF findings.
  const auto text = run_seqvet({"check", "--select", "GLB", "calls.vcf"}, dir.path());
  EXPECT_EQ(normalize_elapsed(text.out), "✔ Success: Checked 1 file in X.XXs. All clean!\n");

  // A strict run without warnings passes.
  dir.write("clean.vcf",
            "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
            "chr1\t5\t.\tA\tG\t.\tPASS\t.\n");
  EXPECT_EQ(run_seqvet({"check", "--strict", "-q", "clean.vcf"}, dir.path()).status, 0);
  // The GLB004 warning for notes.txt passes by default and fails a strict run.
  EXPECT_EQ(run_seqvet({"check", "--strict", "-q", "notes.txt"}, dir.path()).status, 1);

  // An unknown code or prefix is a usage error that names the valid codes.
  for (const char* option : {"--select", "--ignore"}) {
    // VCF004 is valid and stands first, yet nothing is checked: one unknown item makes the whole
    // option a usage error, and the message names that item alone.
    const auto unknown = run_seqvet({"check", option, "VCF004,VCF099", "calls.vcf"}, dir.path());
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err,
              std::string(option) +
                  ": 'VCF099' is not a rule code or a prefix of one; valid codes: VCF001-VCF031, "
                  "FQ001-FQ008, FA001-FA009, BED001-BED012, GFF001-GFF020, SAM001-SAM032, "
                  "GLB001-GLB005 (a prefix such as BED or GLB00 selects every code it begins; "
                  "`seqvet rules` lists them)\nRun with --help for more information.\n");
  }
}

TEST(CheckCliTest, NothingFoundUnderTheDirectoriesIsNoted) {
  TempDir dir;
  // Met during a walk, notes.txt is passed over without the GLB004 warning it gets when named
  // directly, so the count stays 0.
  dir.write("empty/notes.txt", "plain prose\n");
  std::filesystem::create_directory(dir.path() / "other");
  const auto result = run_seqvet({"check", "empty", "other/"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(normalize_elapsed(result.out), "✔ Success: Checked 0 files in X.XXs. All clean!\n");
  // The directories are listed as typed and in the order given; `other/` keeps its slash.
  EXPECT_EQ(result.err, "Note: no file of a recognised format was found under 'empty', 'other/'\n");
  const auto json = run_seqvet({"check", "--output-format", "json", "empty"}, dir.path());
  EXPECT_NE(json.out.find("\"files_checked\": 0,"), std::string::npos);
  // The note goes to standard error, so standard output remains a plain JSON document.
  EXPECT_EQ(json.err, "Note: no file of a recognised format was found under 'empty'\n");
  const auto quiet = run_seqvet({"check", "-q", "empty"}, dir.path());
  EXPECT_EQ(quiet.err, "");
  // A run that found something says nothing more.
  dir.write("empty/a.bed", "chr1\t1\t2\n");
  // `other` is still empty: one file found under either directory is enough to drop the note.
  EXPECT_EQ(run_seqvet({"check", "empty", "other"}, dir.path()).err, "");
}

TEST(CheckCliTest, ResultsDoNotDependOnWorkerCount) {
  TempDir dir;
  for (int i = 0; i < 40; ++i) {
    // Odd numbers get an error and a warning, even ones the CR LF warning, and the BED files use
    // spaces. With findings spread over so many files, a report in the order in which workers
    // finish could differ between runs.
    dir.write("d/f" + std::to_string(i) + ".vcf", i % 2 ? kFaultyVcf : kCrlfVcf);
    dir.write("d/g" + std::to_string(i) + ".bed", "chr1 1 2\n");
  }
  // The link leads from d to its parent, which contains d again. The count of 2 * 40 = 80 files
  // below shows that the walk does not go through it.
  fs::create_directory_symlink("..", dir.path() / "d" / "loop");
  const auto one =
      run_seqvet({"check", "--output-format", "json", "d"}, dir.path(), {"OMP_NUM_THREADS=1"});
  const auto many =
      run_seqvet({"check", "--output-format", "json", "d"}, dir.path(), {"OMP_NUM_THREADS=4"});
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(normalize_elapsed(one.out), normalize_elapsed(many.out));
  EXPECT_NE(one.out.find("\"files_checked\": 80,"), std::string::npos);
  // -j sets the count, whatever OMP_NUM_THREADS says.
  for (const char* threads : {"1", "2"}) {
    const auto chosen = run_seqvet({"check", "--output-format", "json", "-j", threads, "d"},
                                   dir.path(), {"OMP_NUM_THREADS=3"});
    EXPECT_EQ(chosen.status, 1);
    EXPECT_EQ(normalize_elapsed(chosen.out), normalize_elapsed(one.out));
  }
  // Zero is refused as out of range rather than taken as a request to choose the count
  // automatically.
  const auto zero = run_seqvet({"check", "--threads", "0", "d"}, dir.path());
  EXPECT_EQ(zero.status, 2);
  EXPECT_EQ(zero.err,
            "--threads: '0' is not a number of threads from 1 to 1024\n"
            "Run with --help for more information.\n");
}

}  // namespace
}  // namespace seqvet::test
