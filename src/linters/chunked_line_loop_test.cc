// Linting a file in chunks on several threads gives the report of the line-by-line run: random
// and mutated files of every format that lints in chunks, cut into chunks of random sizes down
// to one byte, with the options that change what crosses records (the error limit, the naming
// style, quiet runs).

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "linters/lint_test_util.h"

namespace seqvet {
namespace {

// Everything a report says, in one text.
std::string describe(const FileReport& report) {
  // Totals come first, so runs that differ only in a count still compare unequal even when their
  // diagnostics match.
  std::string out = "errors=" + std::to_string(report.errors) +
                    " warnings=" + std::to_string(report.warnings) +
                    " lines=" + std::to_string(report.lines_scanned) + "\n";
  // Diagnostics are written in report order, so the same findings in another order also make the
  // texts differ.
  for (const auto& d : report.diagnostics) {
    out += std::string(d.code()) + (d.severity == Severity::Error ? " E " : " W ") +
           std::to_string(d.line_number) + ":" +
           (d.col_number ? std::to_string(*d.col_number) : std::string("-")) + " " +
           d.message.text() + " | " + std::string(d.line_content.value_or("<none>")) + " | " +
           std::string(d.help.value_or("<none>")) + "\n";
  }
  return out;
}

using Random = std::mt19937_64;

// `choices` must not be empty, as size() - 1 would wrap around. The result refers into `choices`,
// so a caller passing a temporary vector has to use or copy it within the same full expression.
// Listing a value twice doubles its weight.
template <class T>
const T& pick(Random& random, const std::vector<T>& choices) {
  return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random)];
}

// True with probability 1/n: the range 1..n is inclusive and one value of it counts.
bool one_in(Random& random, int n) { return std::uniform_int_distribution<int>(1, n)(random) == 1; }

// Both bounds are inclusive, so number(random, -5, 5) can give eleven values.
std::string number(Random& random, int low, int high) {
  return std::to_string(std::uniform_int_distribution<int>(low, high)(random));
}

// Damage that any line may take: a terminator, a byte that is not UTF-8, a NUL.
std::string line_end(Random& random) {
  // A rare CRLF among LF lines gives files with mixed line ends.
  if (one_in(random, 40)) return "\r\n";
  return "\n";
}

// Each kind of damage is drawn on its own, so one line can take several. The terminator is added
// afterwards by the caller.
std::string damaged(Random& random, std::string line) {
  // A lone lead byte: no continuation byte follows it, so the line is not valid UTF-8.
  if (one_in(random, 150)) line += "\xC3";
  if (one_in(random, 200)) line.insert(line.size() / 2, 1, '\0');
  // A complete two-byte character, in contrast to the lone 0xC3 above: not ASCII, yet valid UTF-8.
  if (one_in(random, 200)) line += "\xC3\xA9";
  return line;
}

std::string bed_file(Random& random) {
  // Names with and without "chr" mix so that the naming style matters. "chr1" is listed twice to
  // come up more often, and the last two entries carry a trailing space and nothing at all.
  const std::vector<std::string> chroms = {"chr1", "chr2",      "chr1", "chrX",  "1",
                                           "2",    "chrUn_gl1", "MT",   "chr1 ", ""};
  std::string out;
  if (one_in(random, 4)) out += "track name=x\n";
  // Zero records are allowed, so with no track line the file can be empty.
  const int records = std::uniform_int_distribution<int>(0, 60)(random);
  std::string chrom = pick(random, chroms);
  int start = 0;
  for (int i = 0; i < records; ++i) {
    // The name is kept for a run of records, about eight on average, and may return after another
    // one, so a record's chromosome has to be judged against records that can lie in an earlier
    // chunk.
    if (one_in(random, 8)) chrom = pick(random, chroms);
    // Steps of -20 to 100 mostly climb but sometimes go back, and an early negative step makes the
    // start itself negative: a first step of -7 gives start -7 and end 3.
    start += std::uniform_int_distribution<int>(-20, 100)(random);
    std::string line;
    if (one_in(random, 30)) {
      line = one_in(random, 2) ? "" : "# comment";
    } else if (one_in(random, 40)) {
      // Three fields joined by spaces hold no TAB, which is the case for the white-space fallback.
      line = chrom + " " + std::to_string(start) + " " + std::to_string(start + 5);
    } else if (one_in(random, 40)) {
      line = chrom + "\t" + std::to_string(start);
    } else {
      const std::string begin = one_in(random, 30)   ? "x"
                                : one_in(random, 30) ? "+1"
                                                     : std::to_string(start);
      // An end between -5 and 5 mostly falls before the start once the starts have climbed.
      const std::string end =
          one_in(random, 25) ? number(random, -5, 5) : std::to_string(start + 10);
      line = chrom + "\t" + begin + "\t" + end;
      // Three extra columns make the usual six-field record; one record in six draws 0 to 5
      // instead, so the field count varies from 3 to 8 within a file.
      const int extra = one_in(random, 6) ? std::uniform_int_distribution<int>(0, 5)(random) : 3;
      for (int c = 0; c < extra; ++c) {
        line += "\t";
        // With chrom, start and end in front, c == 2 is the sixth column, the BED strand; "*" is
        // not one of its values.
        line += c == 2 ? pick(random, std::vector<std::string>{"+", "-", ".", "*"})
                       : std::string("f") + std::to_string(c);
      }
      // A trailing TAB adds an empty last field.
      if (one_in(random, 30)) line += "\t";
    }
    out += damaged(random, line) + line_end(random);
  }
  // Dropping the last byte leaves the final line without its newline; after a CRLF a bare CR
  // remains.
  if (!out.empty() && one_in(random, 5)) out.pop_back();
  return out;
}

std::string sam_file(Random& random) {
  std::string out;
  // The header may be missing, or present without a declared sort order, so positions that go back
  // are met both with and without SO:coordinate.
  if (!one_in(random, 5))
    out += one_in(random, 3) ? "@HD\tVN:1.6\n" : "@HD\tVN:1.6\tSO:coordinate\n";
  if (!one_in(random, 6)) out += "@SQ\tSN:chr1\tLN:1000\n@SQ\tSN:chr2\tLN:500\n";
  if (one_in(random, 3)) out += "@RG\tID:rg1\n";
  // "chr3", "1" and "chrUn_x" have no @SQ line even when the header lists the references.
  const std::vector<std::string> names = {"chr1", "chr1", "chr2", "*", "chr3", "1", "chrUn_x"};
  // "10M" and "5M5S" both consume the ten bases of the usual read, "3M" consumes only three, and Q
  // is not a CIGAR operation.
  const std::vector<std::string> cigars = {"10M", "10M", "*", "5M5S", "3M", "10Q"};
  const int records = std::uniform_int_distribution<int>(0, 60)(random);
  std::string rname = pick(random, names);
  int pos = 1;
  for (int i = 0; i < records; ++i) {
    if (one_in(random, 6)) rname = pick(random, names);
    pos += std::uniform_int_distribution<int>(-5, 40)(random);
    std::string line;
    if (one_in(random, 40)) {
      // A blank line or a header line that can turn up after alignment records.
      line = one_in(random, 2) ? "" : "@CO\tlate";
    } else if (one_in(random, 40)) {
      line = "r" + std::to_string(i) + "\t0\t" + rname;
    } else {
      const std::string flag =
          one_in(random, 30) ? "x"
                             : pick(random, std::vector<std::string>{"0", "16", "4", "99", "147"});
      // The running position may drop below zero and is written as 0 then. The rare alternatives
      // are a position that is no number, a mapping quality above the SAM maximum of 255, and five
      // bases against ten qualities.
      line = "r" + std::to_string(i) + "\t" + flag + "\t" + rname + "\t" +
             (one_in(random, 40) ? "p" : std::to_string(std::max(pos, 0))) + "\t" +
             (one_in(random, 40) ? "300" : "60") + "\t" + pick(random, cigars) + "\t*\t0\t0\t" +
             (one_in(random, 30) ? "ACGTN" : "ACGTACGTAC") + "\t" +
             (one_in(random, 10) ? "*" : "IIIIIIIIII");
      // The read group tag is written whether or not the header has its @RG line, and "q" is not a
      // SAM tag type.
      if (one_in(random, 4)) line += one_in(random, 5) ? "\tXX:q:1" : "\tRG:Z:rg1";
    }
    out += damaged(random, line) + line_end(random);
  }
  if (!out.empty() && one_in(random, 5)) out.pop_back();
  return out;
}

std::string vcf_file(Random& random) {
  std::string out;
  if (!one_in(random, 8))
    out += one_in(random, 4) ? "##fileformat=VCFv4.4\n" : "##fileformat=VCFv4.2\n";
  // The lengths are short on purpose of the walk below: steps average 16, so 60 records reach
  // about 960, well past 400.
  out += "##contig=<ID=chr1,length=400>\n##contig=<ID=chr2,length=300>\n";
  if (one_in(random, 2)) out += "##contig=<ID=1,length=500>\n";
  out += "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"depth\">\n";
  out += "##FILTER=<ID=q10,Description=\"low\">\n";
  out += "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"genotype\">\n";
  // One draw settles the column line and the records together, so the sample columns agree across
  // the file.
  const bool samples = one_in(random, 2);
  out += samples ? "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2\n"
                 : "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n";
  const std::vector<std::string> chroms = {"chr1", "chr1",   "chr2",   "chr3",
                                           "1",    "chr1,x", "chrUn_a"};
  const int records = std::uniform_int_distribution<int>(0, 60)(random);
  std::string chrom = pick(random, chroms);
  int pos = 1;
  for (int i = 0; i < records; ++i) {
    if (one_in(random, 7)) chrom = pick(random, chroms);
    pos += std::uniform_int_distribution<int>(-8, 40)(random);
    std::string line;
    if (one_in(random, 40)) {
      // Meta lines, a plain comment or a second column line can land between records, where a
      // chunk may begin with them.
      line = pick(random, std::vector<std::string>{"", "##late=1", "# comment", "#CHROM\tPOS"});
    } else if (one_in(random, 40)) {
      line = chrom + "\t" + std::to_string(pos) + "\t.\tA";
    } else {
      // The choices mix declared and undeclared names: q10 and DP are in the header, lowq, XX and
      // YY are not, and "DP=a" breaks the declared Integer type.
      line = chrom + "\t" + (one_in(random, 40) ? "p" : std::to_string(std::max(pos, 0))) +
             "\t.\t" + pick(random, std::vector<std::string>{"A", "C", "ACGT", "AXG", ""}) + "\t" +
             pick(random, std::vector<std::string>{"T", ".", "G,T", "<DEL>", "1"}) + "\t" +
             pick(random, std::vector<std::string>{".", "50", "x"}) + "\t" +
             pick(random, std::vector<std::string>{"PASS", "q10", "lowq", "."}) + "\t" +
             pick(random, std::vector<std::string>{"DP=5", ".", "XX=1", "DP=a", "DP=3;YY"});
      if (samples) {
        // Keys past the short-string buffer: an event must not keep a view of the FORMAT the
        // rules hold, which the next FORMAT overwrites.
        line += "\t" +
                pick(random, std::vector<std::string>{"GT", "GT:ZZ", ".", "GT:UNDECLAREDLONGKEY:AB",
                                                      "GT:ANOTHERLONGKEYNAME"}) +
                "\t" + pick(random, std::vector<std::string>{"0/1", "1|1", "x"}) + "\t0/0";
      }
    }
    out += damaged(random, line) + line_end(random);
  }
  if (!out.empty() && one_in(random, 5)) out.pop_back();
  return out;
}

std::string fastq_file(Random& random) {
  std::string out;
  const int records = std::uniform_int_distribution<int>(0, 40)(random);
  for (int i = 0; i < records; ++i) {
    const int length = std::uniform_int_distribution<int>(1, 12)(random);
    std::string sequence(static_cast<std::size_t>(length), 'A');
    for (char& base : sequence) base = "ACGTN"[std::uniform_int_distribution<int>(0, 4)(random)];
    std::string quality(static_cast<std::size_t>(length), 'I');
    // '@' and '+' are legal qualities, so a quality line can look like a header or a separator,
    // and the first byte of a line does not tell where a record starts.
    for (char& q : quality) q = "@+I#5"[std::uniform_int_distribution<int>(0, 4)(random)];
    // The two changes are independent: together they leave the sequence two longer than the
    // quality, and a quality of length 1 becomes an empty line.
    if (one_in(random, 15)) sequence += "X";
    if (one_in(random, 15)) quality.pop_back();
    std::vector<std::string> lines = {(one_in(random, 30) ? "r" : "@r") + std::to_string(i),
                                      sequence, one_in(random, 30) ? "-" : "+", quality};
    // Losing one of the four lines shifts every later record against a plain count of four.
    if (one_in(random, 30))
      lines.erase(lines.begin() + std::uniform_int_distribution<int>(0, 3)(random));
    if (one_in(random, 20)) out += "\n";
    for (const std::string& line : lines) out += damaged(random, line) + line_end(random);
  }
  if (!out.empty() && one_in(random, 5)) out.pop_back();
  return out;
}

std::string fasta_file(Random& random) {
  std::string out;
  const int records = std::uniform_int_distribution<int>(0, 12)(random);
  for (int i = 0; i < records; ++i) {
    // Only nine identifiers exist for up to 12 records, so duplicates are common, also between
    // chunks.
    const std::string id = one_in(random, 15) ? "" : "s" + number(random, 0, 8);
    // An empty id with a description gives "> desc", whose first word "desc" then serves as the
    // identifier; only a bare ">" has none.
    out += damaged(random, ">" + id + (one_in(random, 3) ? " desc" : "")) + line_end(random);
    const int width = std::uniform_int_distribution<int>(1, 8)(random);
    // Zero lines leave a header without sequence, the empty record of FA004.
    const int lines = std::uniform_int_distribution<int>(0, 12)(random);
    for (int l = 0; l < lines; ++l) {
      int length = width;
      // The last line, and one in twelve others, takes any length from 1 to width + 2. With width
      // 5, a 7 after lines of 5 is too long, and a 3 is a fault only once another line follows.
      if (l + 1 == lines || one_in(random, 12))
        length = std::uniform_int_distribution<int>(1, width + 2)(random);
      std::string line(static_cast<std::size_t>(length), 'A');
      for (char& base : line) base = "ACGTNacgt-"[std::uniform_int_distribution<int>(0, 9)(random)];
      // The length is at least 1, so line[0] exists. A space here gives both FA005 and FA006, a
      // '1' only FA006.
      if (one_in(random, 25)) line[0] = one_in(random, 2) ? ' ' : '1';
      // The blank line may also come directly after the header; it is reported at the next
      // sequence line.
      if (one_in(random, 20)) out += "\n";
      out += damaged(random, line) + line_end(random);
    }
  }
  if (!out.empty() && one_in(random, 5)) out.pop_back();
  return out;
}

// `suffix` includes the dot: it is handed to lint_bytes as it is, and the test name is made from
// it.
struct FormatCase {
  FileFormat format;
  std::string suffix;
  std::string (*generate)(Random&);
};

class ChunkedLintTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ChunkedLintTest, ReportsWhatTheLineByLineRunReports) {
  const FormatCase& format = GetParam();
  // A fixed seed makes a failure repeatable with the same build. File contents, options and cuts
  // share this one engine, so adding or removing a draw changes every later round.
  Random random(20261218);
  for (int round = 0; round < 300; ++round) {
    const std::string bytes = format.generate(random);
    CheckOptions options;
    // Small limits are reached inside many files, so the stop has to fall on the same diagnostic
    // however the file is cut.
    options.max_errors = pick(random, std::vector<std::uint64_t>{50, 50, 0, 1, 2, 5});
    if (one_in(random, 4))
      options.chr_style = one_in(random, 2) ? ChrStyle::Ucsc : ChrStyle::Ensembl;
    options.quiet = one_in(random, 6);
    // The reference run keeps the default thread count and chunk size.
    const FileReport serial = testing::lint_bytes(format.format, bytes, options, format.suffix);
    for (int cut = 0; cut < 4; ++cut) {
      // Copying the options leaves threads and chunk size as the only differences from the
      // reference.
      CheckOptions chunked = options;
      chunked.lint_threads = std::uniform_int_distribution<unsigned>(2, 4)(random);
      chunked.lint_chunk_size = pick(random, std::vector<std::size_t>{1, 2, 7, 30, 100, 1000});
      const FileReport report = testing::lint_bytes(format.format, bytes, chunked, format.suffix);
      // ASSERT ends the test at the first mismatch, and the message carries the cut and the whole
      // file needed to replay it.
      ASSERT_EQ(describe(report), describe(serial))
          << "round " << round << ", chunks of " << chunked.lint_chunk_size << " bytes on "
          << chunked.lint_threads << " threads, max errors " << options.max_errors << ", file:\n"
          << bytes;
    }
  }
}

// The name generator drops the dot, as gtest test names take only letters, digits and underscores:
// ".fastq" becomes "fastq". Suffixes must stay distinct for the names to be unique.
INSTANTIATE_TEST_SUITE_P(Formats, ChunkedLintTest,
                         ::testing::Values(FormatCase{FileFormat::Bed, ".bed", bed_file},
                                           FormatCase{FileFormat::Sam, ".sam", sam_file},
                                           FormatCase{FileFormat::Vcf, ".vcf", vcf_file},
                                           FormatCase{FileFormat::Fastq, ".fastq", fastq_file},
                                           FormatCase{FileFormat::Fasta, ".fa", fasta_file}),
                         [](const auto& test) { return test.param.suffix.substr(1); });

}  // namespace
}  // namespace seqvet
