// BAM, CRAM and BCF files made from SAM and VCF text with samtools and bcftools (the field's
// reference tools, from Debian): each is checked with the SAM or VCF rules, and reports exactly
// what its text form reports, line numbers included.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

namespace fs = std::filesystem;

bool have_tools() {
  return shell(fs::temp_directory_path(), "command -v samtools && command -v bcftools").status == 0;
}

// Every `from` in `text` replaced by `to`.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

const std::string kReference =
    ">chr1\nACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT\n"
    ">2\nGGGGCCCCAAAATTTTGGGGCCCCAAAATTTT\n";

// Declared sorted, but not: SAM009 twice; contig names of both styles: SAM005; a FLAG with
// reserved bits: SAM002.
const std::string kSam =
    "@HD\tVN:1.6\tSO:coordinate\n"
    "@SQ\tSN:chr1\tLN:40\n"
    "@SQ\tSN:2\tLN:32\n"
    "@CO\tmade for seqvet\n"
    "r1\t0\tchr1\t9\t60\t4M\t*\t0\t0\tACGT\tIIII\n"
    "r2\t0\tchr1\t5\t60\t4M\t*\t0\t0\tACGT\tIIII\n"
    "r3\t4096\t2\t3\t60\t4M\t*\t0\t0\tGGCC\tIIII\n"
    "r4\t0\tchr1\t13\t60\t4M\t*\t0\t0\tACGT\tII#I\n";

// Unsorted positions, a reappearing contig, both naming styles and a REF that is not ACGTN.
const std::string kVcf =
    "##fileformat=VCFv4.2\n"
    "##contig=<ID=chr1,length=1000>\n"
    "##contig=<ID=2,length=1000>\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
    "chr1\t100\t.\tA\tG\t.\tPASS\t.\n"
    "chr1\t50\t.\tACR\tG\t.\tPASS\t.\n"
    "2\t7\t.\tT\tC\t.\tPASS\t.\n"
    "chr1\t60\t.\tG\tA\t.\tPASS\t.\n";

// Writes the fixtures into `dir`: calls.vcf, calls.bcf, reads.sam, reads.bam, reads.cram (with
// ref.fa, whose path the CRAM header names).
void make_fixtures(const TempDir& dir) {
  dir.write("ref.fa", kReference);
  dir.write("reads.sam", kSam);
  dir.write("calls.vcf", kVcf);
  ASSERT_EQ(shell(dir.path(), "samtools view -b --no-PG -o reads.bam reads.sam").status, 0);
  ASSERT_EQ(shell(dir.path(), "samtools view -C --no-PG -T ref.fa -o reads.cram reads.sam").status,
            0);
  ASSERT_EQ(shell(dir.path(), "bcftools view --no-version -Ob -o calls.bcf calls.vcf").status, 0);
}

std::string compact_report(const TempDir& dir, const std::string& file,
                           const std::vector<std::string>& env = {}) {
  return run_seqvet({"check", "--output-format", "compact", file}, dir.path(), env).out;
}

TEST(BinaryFormatsCliTest, EachReportsWhatItsTextFormReports) {
  if (!have_tools()) GTEST_SKIP() << "samtools or bcftools missing";
  TempDir dir;
  make_fixtures(dir);
  struct Case {
    std::string binary;
    std::string to_text;  // prints the text form, as the tools of the field read the file
    std::vector<std::string> expected_codes;
    int status;
  };
  // CRAM keeps only the defined FLAG bits: its text has no reserved-bits warning.
  const Case cases[] = {
      {"reads.bam", "samtools view -h --no-PG reads.bam", {"SAM009", "SAM002", "SAM005"}, 0},
      {"reads.cram", "samtools view -h --no-PG reads.cram", {"SAM009", "SAM005"}, 0},
      {"calls.bcf", "bcftools view --no-version calls.bcf", {"VCF004", "VCF005", "VCF006"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.binary);
    const Shell text = shell(dir.path(), c.to_text);
    ASSERT_EQ(text.status, 0);
    dir.write("text-form", text.out);
    const std::string format = c.binary.ends_with(".bcf") ? "vcf" : "sam";
    const auto expected =
        run_seqvet({"check", "-f", format, "--output-format", "compact", "text-form"}, dir.path())
            .out;
    const auto got = run_seqvet({"check", "--output-format", "compact", c.binary}, dir.path());
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.out, replace_all(expected, "text-form:", c.binary + ":"));
    for (const auto& code : c.expected_codes) {
      EXPECT_NE(got.out.find("[W" + code + "]") + got.out.find("[E" + code + "]"),
                2 * std::string::npos)
          << code << "\n"
          << got.out;
    }
  }
}

TEST(BinaryFormatsCliTest, ContainerIsNamedInTheJsonReport) {
  if (!have_tools()) GTEST_SKIP() << "samtools or bcftools missing";
  TempDir dir;
  make_fixtures(dir);
  // A directory of every kind: each file is taken and checked by its format's rules.
  const auto result = run_seqvet({"check", "--output-format", "json", "."}, dir.path());
  for (const std::string expected : {R"("path": "./calls.bcf",
      "format": "Bcf")",
                                     R"("path": "./calls.vcf",
      "format": "Vcf")",
                                     R"("path": "./reads.bam",
      "format": "Bam")",
                                     R"("path": "./reads.cram",
      "format": "Cram")",
                                     R"("path": "./reads.sam",
      "format": "Sam")"}) {
    EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
  }
  EXPECT_EQ(result.out.find("GLB002"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("GLB004"), std::string::npos) << result.out;
}

TEST(BinaryFormatsCliTest, ContentDecidesOverTheName) {
  if (!have_tools()) GTEST_SKIP() << "samtools or bcftools missing";
  TempDir dir;
  make_fixtures(dir);
  const std::string bam_report = compact_report(dir, "reads.bam");
  const std::string bcf_report = compact_report(dir, "calls.bcf");
  struct Case {
    std::string source;
    std::string name;
    std::string same_as;
    std::string format;
  };
  const Case cases[] = {
      {"reads.bam", "reads.dat", "reads.bam", "Bam"},  // no telling name
      {"reads.bam", "reads.vcf", "reads.bam", "Bam"},  // a wrong one
      {"calls.bcf", "calls.vcf.gz", "calls.bcf", "Bcf"},
      {"reads.cram", "reads", "", "Cram"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::copy_file(dir.path() / c.source, dir.path() / c.name);
    if (!c.same_as.empty()) {
      const std::string expected = c.same_as == "reads.bam" ? bam_report : bcf_report;
      EXPECT_EQ(compact_report(dir, c.name), replace_all(expected, c.same_as + ":", c.name + ":"));
    }
    const auto json = run_seqvet({"check", "--output-format", "json", c.name}, dir.path()).out;
    EXPECT_NE(json.find("\"format\": \"" + c.format + "\""), std::string::npos) << json;
    fs::remove(dir.path() / c.name);
  }

  // A name or --format that promises a container the content is not.
  dir.write("text.bam", kSam);
  EXPECT_EQ(compact_report(dir, "text.bam"),
            "text.bam:1:1: [EGLB002] Failed to read file: not a BAM file\n");
  const auto forced =
      run_seqvet({"check", "-f", "cram", "--output-format", "compact", "reads.bam"}, dir.path());
  EXPECT_EQ(forced.out, "reads.bam:1:1: [EGLB002] Failed to read file: not a CRAM file\n");
  // Forced to the format of its records, a BAM reads as its text.
  const auto as_sam =
      run_seqvet({"check", "-f", "sam", "--output-format", "compact", "reads.bam"}, dir.path());
  EXPECT_EQ(as_sam.out, bam_report);
}

// A BAM and a BCF large enough for many BGZF blocks, of 40000 records each.
void make_large_files(const TempDir& dir) {
  std::string sam = "@HD\tVN:1.6\tSO:coordinate\n@SQ\tSN:chr1\tLN:100000000\n";
  std::string vcf =
      "##fileformat=VCFv4.2\n##contig=<ID=chr1,length=1000000>\n"
      "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
      "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n";
  for (int i = 1; i <= 40000; ++i) {
    const std::string name = std::to_string(i);
    const std::string pos = std::to_string(i * 7);
    sam.append("r").append(name).append("\t0\tchr1\t").append(pos);
    sam.append("\t60\t8M\t*\t0\t0\tACGTTGCA\tIIIIIIII\n");
    vcf.append("chr1\t").append(pos).append("\t.\tA\tG\t.\tPASS\tDP=").append(name).append("\n");
  }
  dir.write("large.sam", sam);
  dir.write("large.vcf", vcf);
  ASSERT_EQ(shell(dir.path(), "samtools view -b --no-PG -o large.bam large.sam").status, 0);
  ASSERT_EQ(shell(dir.path(), "bcftools view --no-version -Ob -o large.bcf large.vcf").status, 0);
}

TEST(BinaryFormatsCliTest, UnreadableDataIsAReadFailureAfterTheRecordsBeforeIt) {
  if (!have_tools()) GTEST_SKIP() << "samtools or bcftools missing";
  TempDir dir;
  make_large_files(dir);
  const std::string bam = dir.read("large.bam");
  const std::string bcf = dir.read("large.bcf");
  constexpr std::size_t kEofBlock = 28;
  std::string corrupt = bam;
  for (std::size_t i = bam.size() / 2; i < bam.size() / 2 + 200; ++i) corrupt[i] ^= 0x55;
  struct Case {
    std::string name;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"cut.bam", bam.substr(0, bam.size() / 2),
       "Failed to read file: BAM file is truncated: its last BGZF block is incomplete and its "
       "end-of-file marker is missing"},
      {"no-eof.bam", bam.substr(0, bam.size() - kEofBlock),
       "Failed to read file: BAM file has no end-of-file marker: it is probably truncated"},
      {"corrupt.bam", corrupt,
       "Failed to read file: BAM data is corrupt: a BGZF block cannot be decoded"},
      {"cut.bcf", bcf.substr(0, bcf.size() / 2),
       "Failed to read file: BCF file is truncated: its last BGZF block is incomplete and its "
       "end-of-file marker is missing"},
      {"cut-in-first-block.bcf", bcf.substr(0, 200),
       "Failed to read file: BCF file is truncated: its last BGZF block is incomplete and its "
       "end-of-file marker is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write(c.name, c.bytes);
    const auto result =
        run_seqvet({"check", "--output-format", "json", "--max-errors", "5", c.name}, dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.empty()) << result.err;  // htslib's own messages stay silent
    const auto at = result.out.find(c.message);
    ASSERT_NE(at, std::string::npos) << result.out;
    // Reported after the records read before it, on the line after the last of them.
    const auto line_at = result.out.find("\"line_number\": ", at);
    const auto scanned_at = result.out.find("\"lines_scanned\": ", at);
    ASSERT_NE(scanned_at, std::string::npos);
    const long line = std::stol(result.out.substr(line_at + 15));
    const long scanned = std::stol(result.out.substr(scanned_at + 17));
    EXPECT_EQ(line, scanned + 1);
    if (c.name != "cut-in-first-block.bcf") {
      EXPECT_GT(scanned, 1000);
    }
    if (c.name == "no-eof.bam") {
      EXPECT_EQ(scanned, 2 + 40000);
    }
  }
  // Through a pipe the end-of-file marker cannot be looked at; the failed seek that found this
  // out must not be taken for the reason the header cannot be read.
  const auto piped = run_script(dir,
                                "cat cut-in-first-block.bcf | timeout 60 \"$SEQVET\" check "
                                "--output-format compact -\n");
  EXPECT_EQ(piped.out.substr(0, piped.out.find('\n')),
            "-:1:1: [EGLB002] Failed to read file: BCF data is corrupt or truncated: a BGZF block "
            "cannot be decoded");
}

TEST(BinaryFormatsCliTest, CramReferenceIsLookedForOnlyLocally) {
  if (!have_tools()) GTEST_SKIP() << "samtools or bcftools missing";
  TempDir dir;
  make_fixtures(dir);
  const std::string empty = (dir.path() / "empty").string();
  fs::create_directory(empty);
  const std::vector<std::string> env = {"REF_PATH=" + empty, "REF_CACHE=" + empty + "/%s"};
  // With the reference the header's UR names, the records decode.
  EXPECT_EQ(compact_report(dir, "reads.cram", env).find("GLB002"), std::string::npos);

  fs::rename(dir.path() / "ref.fa", dir.path() / "moved.fa");
  for (const auto& environment : {env, std::vector<std::string>{"REF_PATH", "REF_CACHE"}}) {
    const auto result =
        run_seqvet({"check", "--output-format", "compact", "reads.cram"}, dir.path(), environment);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.empty()) << result.err;
    EXPECT_NE(result.out.find("reads.cram:5:1: [EGLB002] Failed to read file: CRAM record cannot "
                              "be decoded: the reference sequence of @SQ SN:chr1 M5:"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("was not found (only local references are used: REF_CACHE, "
                              "REF_PATH and the UR of @SQ)\n"),
              std::string::npos)
        << result.out;
  }

  // A cache holding each sequence under its MD5, as REF_CACHE describes it, serves.
  const std::string header = shell(dir.path(), "samtools view -H reads.cram").out;
  const std::string cache = (dir.path() / "cache").string();
  fs::create_directory(cache);
  for (const auto& [name, bases] : {std::pair{"chr1", "ACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT"},
                                    std::pair{"2", "GGGGCCCCAAAATTTTGGGGCCCCAAAATTTT"}}) {
    const std::size_t at = header.find("M5:", header.find(std::string("SN:") + name + "\t"));
    ASSERT_NE(at, std::string::npos) << header;
    dir.write("cache/" + header.substr(at + 3, 32), bases);
  }
  EXPECT_EQ(compact_report(dir, "reads.cram", {"REF_PATH=" + empty, "REF_CACHE=" + cache + "/%s"})
                .find("GLB002"),
            std::string::npos);
}

// A listening socket on the loopback interface that counts the connections made to it.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd_, 16) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~Listener() { ::close(fd_); }
  int port() const { return port_; }
  int connections() const {
    int count = 0;
    for (int client; (client = ::accept(fd_, nullptr, nullptr)) >= 0; ++count) ::close(client);
    return count;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(BinaryFormatsCliTest, CramReferenceIsNeverFetchedFromTheNetwork) {
  if (!have_tools()) GTEST_SKIP() << "samtools or bcftools missing";
  TempDir dir;
  make_fixtures(dir);
  Listener listener;
  ASSERT_NE(listener.port(), 0);
  const std::string server = "http://127.0.0.1:" + std::to_string(listener.port());
  // The header names the reference by a URL on the listener only.
  ASSERT_EQ(
      shell(dir.path(), "samtools view -H --no-PG reads.cram | sed 's|UR:[^\t]*|UR:" + server +
                            "/ref.fa|' > header.sam && samtools reheader --no-PG "
                            "header.sam reads.cram > remote.cram")
          .status,
      0);
  ASSERT_NE(shell(dir.path(), "samtools view -H remote.cram").out.find("UR:" + server),
            std::string::npos);
  fs::remove(dir.path() / "ref.fa");
  // Every spelling of a URL that htslib would follow: plugins are never loaded, so no scheme
  // reaches the network, and URL entries are dropped as well.
  const std::string port = std::to_string(listener.port());
  for (const auto& environment :
       {std::vector<std::string>{"REF_PATH", "REF_CACHE"},
        std::vector<std::string>{"REF_PATH=" + server + "/%s", "REF_CACHE"},
        std::vector<std::string>{"REF_PATH=URL=" + server + "/%s", "REF_CACHE"},
        std::vector<std::string>{"REF_PATH=http:/127.0.0.1:" + port + "/%s", "REF_CACHE"},
        std::vector<std::string>{"REF_PATH=http::/127.0.0.1::" + port + "/%s", "REF_CACHE"},
        std::vector<std::string>{"REF_PATH=https::/127.0.0.1::" + port + "/%s", "REF_CACHE"},
        std::vector<std::string>{"REF_PATH=ftp::/127.0.0.1::" + port + "/%s", "REF_CACHE"},
        std::vector<std::string>{"REF_PATH=|http::/127.0.0.1::" + port + "/%s", "REF_CACHE"},
        std::vector<std::string>{"REF_PATH", "REF_CACHE=" + server + "/%s"},
        std::vector<std::string>{"REF_PATH=" + dir.path().string(), "REF_CACHE=" + server + "/%s"},
        std::vector<std::string>{"REF_PATH", "REF_CACHE",
                                 "HTS_PATH=/usr/lib/x86_64-linux-gnu/htslib"}}) {
    SCOPED_TRACE(environment[0] + " " + environment[1]);
    const auto result =
        run_seqvet({"check", "--output-format", "compact", "remote.cram"}, dir.path(), environment);
    EXPECT_NE(result.out.find("[EGLB002] Failed to read file: CRAM record cannot be decoded: the "
                              "reference sequence of @SQ SN:chr1"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(listener.connections(), 0);
  }
}

// check never writes: htslib would copy a reference found through REF_PATH into REF_CACHE
// (creating its directories), and build the index of a FASTA named by UR that has none. The cache
// is read as one more place to look in; a FASTA without its index is not taken.
TEST(BinaryFormatsCliTest, CramCheckCreatesNoFile) {
  if (!have_tools()) GTEST_SKIP() << "samtools or bcftools missing";
  TempDir dir;
  make_fixtures(dir);
  const std::string header = shell(dir.path(), "samtools view -H reads.cram").out;
  fs::create_directory(dir.path() / "refs");
  for (const auto& [name, bases] : {std::pair{"chr1", "ACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT"},
                                    std::pair{"2", "GGGGCCCCAAAATTTTGGGGCCCCAAAATTTT"}}) {
    const std::size_t at = header.find("M5:", header.find(std::string("SN:") + name + "\t"));
    ASSERT_NE(at, std::string::npos) << header;
    dir.write("refs/" + header.substr(at + 3, 32), bases);
  }
  fs::rename(dir.path() / "ref.fa", dir.path() / "moved.fa");
  const auto found = run_seqvet({"check", "--output-format", "compact", "reads.cram"}, dir.path(),
                                {"REF_PATH=" + (dir.path() / "refs").string() + "/%s",
                                 "REF_CACHE=" + (dir.path() / "cache").string() + "/%2s/%2s/%s"});
  EXPECT_EQ(found.out.find("GLB002"), std::string::npos) << found.out;
  EXPECT_FALSE(fs::exists(dir.path() / "cache"));

  // The FASTA the header names, without its index: not used, and no index appears.
  fs::rename(dir.path() / "moved.fa", dir.path() / "ref.fa");
  fs::remove(dir.path() / "ref.fa.fai");
  const auto unindexed = run_seqvet({"check", "--output-format", "compact", "reads.cram"},
                                    dir.path(), {"REF_PATH", "REF_CACHE"});
  EXPECT_NE(unindexed.out.find("[EGLB002] Failed to read file: CRAM record cannot be decoded"),
            std::string::npos)
      << unindexed.out;
  EXPECT_FALSE(fs::exists(dir.path() / "ref.fa.fai"));
}

// A reference named by UR that is not a regular file (a FIFO nobody writes to, standard input
// held open) is not opened: check ends, reporting the reference as missing.
TEST(BinaryFormatsCliTest, CramReferenceMustBeARegularFile) {
  if (!have_tools()) GTEST_SKIP() << "samtools or bcftools missing";
  TempDir dir;
  make_fixtures(dir);
  const auto result = run_script(
      dir,
      "mkfifo fifo.fa held && touch fifo.fa.fai && exec 3<>held\n"
      "for ur in \"$PWD/fifo.fa\" /dev/stdin; do\n"
      "  samtools view -H --no-PG reads.cram | sed \"s|UR:[^\t]*|UR:$ur|\" > header.sam\n"
      "  samtools reheader --no-PG header.sam reads.cram > odd.cram\n"
      "  timeout 20 \"$SEQVET\" check --output-format compact odd.cram < held > out\n"
      "  echo \"status $?\"\n"
      "  cut -c1-89 out\n"
      "done\n",
      "bash");
  const std::string line =
      "odd.cram:5:1: [EGLB002] Failed to read file: CRAM record cannot be decoded: the reference\n";
  EXPECT_EQ(result.out, "status 1\n" + line + "status 1\n" + line) << result.err;
}

// htslib's threaded CRAM reader stops at the first end-of-file container; the serial one reads
// on. Whatever the thread count, the whole file is read and judged the same.
TEST(BinaryFormatsCliTest, CramVerdictDoesNotDependOnThreads) {
  if (!have_tools()) GTEST_SKIP() << "samtools or bcftools missing";
  TempDir dir;
  make_fixtures(dir);
  ASSERT_EQ(shell(dir.path(), "cat reads.cram reads.cram > twice.cram").status, 0);
  const auto one = run_seqvet({"check", "--output-format", "json", "-j", "1", "twice.cram"},
                              dir.path(), {"REF_PATH", "REF_CACHE"});
  EXPECT_NE(one.out.find("GLB002"), std::string::npos) << one.out;
  for (const char* threads : {"2", "3", "8"}) {
    SCOPED_TRACE(threads);
    const auto many = run_seqvet({"check", "--output-format", "json", "-j", threads, "twice.cram"},
                                 dir.path(), {"REF_PATH", "REF_CACHE"});
    EXPECT_EQ(many.status, one.status);
    EXPECT_EQ(normalize_elapsed(many.out), normalize_elapsed(one.out));
  }
}

TEST(BinaryFormatsCliTest, FixRefusesBinaryFilesAndTouchesNothing) {
  if (!have_tools()) GTEST_SKIP() << "samtools or bcftools missing";
  TempDir dir;
  make_fixtures(dir);
  fs::copy_file(dir.path() / "calls.bcf", dir.path() / "named.vcf");
  fs::copy_file(dir.path() / "reads.bam", dir.path() / "unnamed");
  struct Case {
    std::vector<std::string> args;
    std::string file;
    std::string container;
  };
  const Case cases[] = {
      {{"fix", "reads.bam"}, "reads.bam", "BAM"},
      {{"fix", "-i", "reads.cram"}, "reads.cram", "CRAM"},
      {{"fix", "-o", "out.vcf", "calls.bcf"}, "calls.bcf", "BCF"},
      {{"fix", "-i", "named.vcf"}, "named.vcf", "BCF"},
      {{"fix", "unnamed"}, "unnamed", "BAM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<fs::path> before;
    for (const auto& entry : fs::directory_iterator(dir.path())) before.push_back(entry.path());
    const std::string bytes = dir.read(c.file);
    const auto result = run_seqvet(c.args, dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Error: Failed to fix '" + c.file + "': fixing " + c.container +
                              " files is not supported (binary alignment and variant files are "
                              "not rewritten)\n");
    std::vector<fs::path> after;
    for (const auto& entry : fs::directory_iterator(dir.path())) after.push_back(entry.path());
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    EXPECT_EQ(dir.read(c.file), bytes);
  }
}

}  // namespace
}  // namespace seqvet::test
