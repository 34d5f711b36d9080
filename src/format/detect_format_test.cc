/*
 * Checks that a format is found from a path's ending, from a binary container and from the first
 * lines of the content, and that looking at those lines loses no bytes. Tables of cases try the
 * rules on plain strings first, where an expected std::nullopt means that the input tells nothing.
 * The last test runs them on files and pipes, plain and gzipped: it asks for the format and then
 * reads the whole source, so a lost or repeated byte shows as a difference. The tests also run
 * python3 and gzip, which must be on the search path.
 */
#include "format/detect_format.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "input/lines/line_source.h"

namespace seqvet {
namespace {

struct NameCase {
  const char* path;
  std::optional<FileFormat> expected;
};

TEST(FormatFromPathTest, MatchesEndingsAfterOneCompressionSuffix) {
  // One compression suffix comes off before the ending is matched, in upper or lower case:
  // "sample.VCF.gz" leaves ".VCF", but "x.vcf.gz.gz" still ends in ".gz", which names no format.
  // The dot belongs to the ending, so "xvcf" has none.
  const NameCase cases[] = {
      {"sample.VCF.gz", FileFormat::Vcf},
      {"reads.fq.bgz", FileFormat::Fastq},
      {"r.fastq", FileFormat::Fastq},
      {"ref.fna", FileFormat::Fasta},
      {"prot.faa", FileFormat::Fasta},
      {"x.fa", FileFormat::Fasta},
      {"ann.gff", FileFormat::Gff3},
      {"ann.gff3", FileFormat::Gff3},
      {"genes.gtf.gz", FileFormat::Gtf},
      {"a.sam", FileFormat::Sam},
      {"dir.vcf/x.bed", FileFormat::Bed},
      {"x.vcf.gz.gz", std::nullopt},
      {"xvcf", std::nullopt},
      {"notes.txt", std::nullopt},
      {"X.VCF.GZ", FileFormat::Vcf},
      {"a.vcf.zip", std::nullopt},
      {"reads.bam", FileFormat::Bam},
      {"READS.CRAM", FileFormat::Cram},
      {"calls.bcf", FileFormat::Bcf},
      {"reads.bam.gz", std::nullopt},  // binary containers are not compressed again
      {"calls.bcf.csi", std::nullopt},
      {"x.sam.bam/y.sam", FileFormat::Sam},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(format_from_path(c.path), c.expected);
  }
}

// The binary rows of the format table are exactly the formats read as containers.
TEST(FileFormatTableTest, BinaryRowsAreTheContainers) {
  for (const FileFormatInfo& row : kFileFormats) {
    SCOPED_TRACE(row.cli_name);
    const auto container = binary_container_of(row.value);
    // The flag and the lookup must agree both ways: a binary row without a container fails, and so
    // does a text row that has one.
    EXPECT_EQ(row.binary, container.has_value());
    if (container) {
      EXPECT_EQ(format_from_binary(*container), row.value);
    }
  }
}

// What a command prints on standard output; empty when it fails.
std::string output_of(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
  // A non-zero wait status, from a failing exit or a signal, discards what was printed, so partial
  // output is not compared as if it were whole.
  return ::pclose(pipe) == 0 ? out : std::string();
}

// The fuzz targets and their seeds take the text formats and their file name endings from the
// program's tables: every text format, in table order, each with endings that name it.
TEST(FuzzSeedsTest, ReadTheTextFormatsAndTheirEndings) {
  const std::string script = std::string("python3 ") + SEQVET_SOURCE_DIR + "/fuzz/make_seeds.py";
  std::string names;
  for (const FileFormatInfo& row : kFileFormats) {
    if (!row.binary) names += std::string(row.cli_name) + "\n";
  }
  EXPECT_EQ(output_of(script + " --formats"), names);

  std::istringstream endings(output_of(script + " --endings"));
  std::string listed;
  for (std::string line; std::getline(endings, line);) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    listed += name + "\n";
    const FileFormatInfo* row = row_named(kFileFormats, name);
    ASSERT_NE(row, nullptr) << line;
    std::size_t count = 0;
    for (std::string ending; words >> ending; ++count) {
      EXPECT_EQ(format_from_path("x" + ending), row->value) << ending;
    }
    EXPECT_GT(count, 0u) << line;
  }
  // Comparing the joined names catches a format left out, listed twice or out of table order,
  // which the loop above would let pass.
  EXPECT_EQ(listed, names);
}

struct ContentCase {
  const char* name;
  std::string_view first;
  std::optional<std::string_view> third;
  std::optional<FileFormat> expected;
};

TEST(FormatFromFirstLinesTest, AppliesTheRulesInOrder) {
  // The two GFF-like lines differ only in column 5: "+200" counts as a number, while "2e3" does
  // not and the line falls through to BED by its tabs. Two tabs are enough for BED, one is too few
  // and fifteen are too many. The literal of the last case is split because the "c" of "chr1" is a
  // hexadecimal digit and would otherwise be taken into the escape before it.
  const ContentCase cases[] = {
      {"fileformat", "##fileformat=VCFv4.2\n", {}, FileFormat::Vcf},
      {"chrom header", "#CHROM\tPOS\tID\n", {}, FileFormat::Vcf},
      {"blank", "  \r\n", {}, std::nullopt},
      {"fasta", ">seq1 desc\n", {}, FileFormat::Fasta},
      {"sam header", "@HD\tVN:1.6\n", {}, FileFormat::Sam},
      {"sam tag alone", "@HD\t\n", {}, std::nullopt},  // the TAB is trailing white space
      {"fastq", "@read1\n", "+\n", FileFormat::Fastq},
      {"fastq bases on line 3", "@read1\n", "ACGT\n", std::nullopt},
      {"gff3 numbers", "c\ts\tt\t100\t+200\t.\t+\t.\tID=1\n", {}, FileFormat::Gff3},
      {"gff-like not numbers", "c\ts\tt\t100\t2e3\t.\t+\t.\tID=1\n", {}, FileFormat::Bed},
      {"bed three columns", "chr1\t1\t2\n", {}, FileFormat::Bed},
      {"one tab", "a\tb\n", {}, std::nullopt},
      {"fifteen tabs", "a\tb\tc\td\te\tf\tg\th\ti\tj\tk\tl\tm\tn\to\tp\n", {}, std::nullopt},
      {"trailing tabs not counted", "a\tb\t\t\t\n", {}, std::nullopt},
      {"gff directive", "##gff-version 3\n", {}, std::nullopt},
      {"bom before fasta", "\xEF\xBB\xBF>seq\n", {}, std::nullopt},
      {"bom with tabs",
       "\xEF\xBB\xBF"
       "chr1\t1\t2\n",
       {},
       FileFormat::Bed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(format_from_first_lines(c.first, c.third), c.expected);
  }
}

// Reads every line of `source`.
std::string read_rest(LineSource& source) {
  std::string all;
  for (;;) {
    // The calls append to one string, and a count of 0 marks the end. Lines are taken as bytes,
    // since some contents are not UTF-8 and must still come back unchanged.
    auto read = source.read_line_bytes(all);
    EXPECT_TRUE(read);
    if (!read || *read == 0) return all;
  }
}

// The first lines are read to find the format and then read again by the caller: every byte of
// the file comes out once, from a regular file and from a pipe, plain and compressed.
TEST(FormatFromContentTest, FirstLinesArePutBack) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("seqvet_detect_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string long_line(300 * 1024, 'x');
  long_line += "\ty\tz\n";
  // Lines longer than the 16 MiB looked at are judged by their part within them.
  const std::size_t window = std::size_t{16} << 20;
  const std::string past_window(window + 1024, 'A');
  // "chr1\t1\t" is 7 bytes, so with window - 8 filler bytes the text before "é" is window - 1
  // bytes long: 0xC3 is the last byte inside the window and 0xA9 the first one outside. The half
  // character must not make the line count as invalid UTF-8.
  const std::string cut_char =  // "é" across the window's edge
      "chr1\t1\t" + std::string(window - 8, 'x') + "\xC3\xA9\n";
  const struct {
    const char* name;
    std::string content;
    std::optional<FileFormat> expected;
  } cases[] = {
      {"vcf", "##fileformat=VCFv4.2\n#CHROM\tPOS\n1\t2\n", FileFormat::Vcf},
      {"fastq", "@r1\nACGT\n+\nIIII\n@r2\nA\n+\nI\n", FileFormat::Fastq},
      {"fastq, line 3 not UTF-8", "@r1\nACGT\n+\xFF\nIIII\n", std::nullopt},
      {"first line not UTF-8", ">\xFF\nACGT\n", std::nullopt},
      {"first line past the read buffer", long_line + "chr1\t1\t2\n", FileFormat::Bed},
      {"only a header line", "@r1\n", std::nullopt},
      {"no final LF", ">seq", FileFormat::Fasta},
      {"empty", "", std::nullopt},
      {"tabs past the window", past_window + "\tb\tc\n", std::nullopt},
      {"tabs within the window", "chr1\t1\t" + past_window + "\n", FileFormat::Bed},
      {"a character cut by the window", cut_char, FileFormat::Bed},
      {"a second line past the window", "@r1\n" + past_window + "\n+\nI\n", std::nullopt},
      {"a third line past the window", "@r1\nA\n+" + past_window + "\n", FileFormat::Fastq},
  };
  for (const auto& c : cases) {
    const auto plain = dir / "in";
    // The temporary stream is closed at the end of this statement, so gzip below reads the
    // complete content.
    std::ofstream(plain, std::ios::binary) << c.content;
    ASSERT_EQ(
        std::system(("gzip -c -n '" + plain.string() + "' > '" + plain.string() + ".z'").c_str()),
        0);
    std::ifstream in(plain.string() + ".z", std::ios::binary);
    const std::string compressed{std::istreambuf_iterator<char>(in), {}};
    for (const bool gzip : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (gzip ? ", gzip" : ", plain"));
      const std::string& stored = gzip ? compressed : c.content;
      // A regular file whose name tells nothing.
      std::ofstream(plain, std::ios::binary | std::ios::trunc) << stored;
      auto from_file = open_input(plain.string());
      ASSERT_TRUE(from_file);
      EXPECT_EQ(format_from_content(*from_file), c.expected);
      EXPECT_TRUE(read_rest(*from_file) == c.content);
      // A pipe, written by another thread while the first lines are read.
      int ends[2];
      ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
      // A pipe holds far less than the 16 MiB cases, so writing from this thread would block with
      // nobody reading. The writer closes its end when done, because the reader sees the end of
      // input only then.
      std::thread writer([&stored, fd = ends[1]] {
        EXPECT_EQ(::write(fd, stored.data(), stored.size()), static_cast<ssize_t>(stored.size()));
        ::close(fd);
      });
      auto from_pipe = open_input(InputFile(ends[0]), "-");
      EXPECT_EQ(format_from_content(from_pipe), c.expected);
      EXPECT_TRUE(read_rest(from_pipe) == c.content);
      // Joined only after read_rest has drained the pipe; joining earlier could wait forever on a
      // blocked write.
      writer.join();
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace seqvet
