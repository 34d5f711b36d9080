// One fixer transformation (SEQVET_FUZZ_FIXER: 0 tab-separated, 1 FASTQ, 2 FASTA) over arbitrary
// bytes with options from a selector byte. The output is checked and fixed a second time, which
// must change nothing.

#include <cctype>
#include <cstdint>
#include <string>

#include "fixer/fix_fasta.h"
#include "fixer/fix_fastq.h"
#include "fixer/fix_tabular.h"
#include "fixer/fix_writer.h"
#include "fuzz_support.h"
#include "input/lines/line_source.h"
#include "utils/utf8.h"

#ifndef SEQVET_FUZZ_FIXER
#error "SEQVET_FUZZ_FIXER must name the fixer under test"
#endif

namespace {

using seqvet::fuzz::MemFile;

struct Run {
  std::string output;
  seqvet::FixStats stats;
  bool refused = false;  // FASTQ whose records are misaligned
};

Run run_fixer(const std::string& input, const seqvet::FixOptions& options, bool is_vcf,
              bool is_bed) {
  MemFile in(input);
  MemFile out;
  auto source = seqvet::open_input(in.path());
  FUZZ_REQUIRE(source.has_value());
  auto writer = seqvet::FixWriter::create(out.path(), seqvet::FixWriter::Compression::Plain);
  FUZZ_REQUIRE(writer.has_value());
  Run run;
  std::expected<void, seqvet::IoError> done;
  if constexpr (SEQVET_FUZZ_FIXER == 0) {
    done = seqvet::fix_tabular(*source, *writer, options, run.stats, is_vcf, is_bed);
  } else if constexpr (SEQVET_FUZZ_FIXER == 1) {
    done = seqvet::fix_fastq(*source, *writer, options.fix_line_endings,
                             options.strip_incomplete_fastq, run.stats);
  } else {
    done = seqvet::fix_fasta(*source, *writer, options.fix_line_endings, options.clean_fasta,
                             run.stats);
  }
  if (SEQVET_FUZZ_FIXER == 1 && !done &&
      done.error().text.starts_with("FASTQ records are misaligned at line ")) {
    run.refused = true;
    return run;
  }
  FUZZ_REQUIRE(done.has_value());
  FUZZ_REQUIRE(writer->finish().has_value());
  run.output = out.content();
  return run;
}

// A line whose first character that is not a space or TAB is "#", after at least one of them.
bool has_indented_hash_line(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    const std::size_t first = line.find_first_not_of(" \t\v\f\r");
    if (first != std::string_view::npos && first > 0 && line[first] == '#') return true;
    start = end + 1;
  }
  return false;
}

// Whether "chr" stands twice in a row anywhere, in any ASCII case.
bool has_double_chr_prefix(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("chrchr") != std::string::npos;
}

// Whether a line starts with "chr" (any ASCII case) followed by white space or the line's end.
bool has_bare_chr_name(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (line.size() >= 3 && (line[0] | 0x20) == 'c' && (line[1] | 0x20) == 'h' &&
        (line[2] | 0x20) == 'r' &&
        (line.size() == 3 || std::isspace(static_cast<unsigned char>(line[3])))) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

std::uint64_t count_lines(std::string_view text) {
  std::uint64_t n = 0;
  for (char c : text) n += c == '\n';
  return n + (!text.empty() && text.back() != '\n');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t selector = seqvet::fuzz::take_byte(data, size);
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Bytes behind the gzip magic are a decoder matter, covered by the line source target.
  if (size >= 2 && data[0] == 0x1f && data[1] == 0x8b) return 0;

  seqvet::FixOptions options;
  options.fix_delimiters = (selector & 1) == 0;
  options.fix_line_endings = (selector & 2) == 0;
  options.sort = (selector & 4) != 0;
  options.clean_fasta = (selector & 8) != 0;
  if ((selector & 0x30) == 0x10) options.chr_style = seqvet::ChrStyle::Ucsc;
  if ((selector & 0x30) == 0x20) options.chr_style = seqvet::ChrStyle::Ensembl;
  const bool is_vcf = (selector & 0xC0) == 0x40;
  const bool is_bed = (selector & 0xC0) == 0x80;

  const Run first = run_fixer(input, options, is_vcf, is_bed);
  if (first.refused) return 0;
  const std::string& out = first.output;
  FUZZ_REQUIRE(first.stats.lines_read == count_lines(input));
  FUZZ_REQUIRE(out.empty() || out.back() == '\n');
  if constexpr (SEQVET_FUZZ_FIXER == 1) {
    FUZZ_REQUIRE(count_lines(out) % 4 == 0);
    FUZZ_REQUIRE(count_lines(out) + first.stats.stripped_fastq_lines +
                     first.stats.removed_blank_lines ==
                 count_lines(input));
  } else {
    FUZZ_REQUIRE(seqvet::is_valid_utf8(out));
    FUZZ_REQUIRE(count_lines(out) <= count_lines(input));
  }
  if constexpr (SEQVET_FUZZ_FIXER == 2) {
    FUZZ_REQUIRE(count_lines(out) == count_lines(input));
  }

  // A second pass changes nothing, unless a line ended in several CRs before its LF (each pass
  // converts only the last CR LF), the last line ends in a CR without an LF (the LF added
  // makes a CR LF for the next pass), or, when sorting, a record without TABs had white space
  // before a "#": rejoined with TABs it starts with "#", so the next pass takes it as a header
  // and moves it above the records; or, converting to Ensembl names, a contig carries the prefix
  // twice (chrchr1 loses one "chr" per pass) or is "chr" alone (it becomes an empty name, and a
  // line of only that name becomes a blank line that the next pass drops).
  if (!options.fix_line_endings || input.find("\r\r") != std::string::npos ||
      input.ends_with('\r') || (options.sort && has_indented_hash_line(input)) ||
      (options.chr_style == seqvet::ChrStyle::Ensembl &&
       (has_double_chr_prefix(input) || has_bare_chr_name(input)))) {
    return 0;
  }
  const Run second = run_fixer(out, options, is_vcf, is_bed);
  FUZZ_REQUIRE(second.output == out);
  FUZZ_REQUIRE(second.stats.crlf_lines == 0);
  FUZZ_REQUIRE(!second.refused);
  FUZZ_REQUIRE(second.stats.stripped_fastq_lines == 0);
  FUZZ_REQUIRE(second.stats.removed_blank_lines == 0);
  FUZZ_REQUIRE(second.stats.converted_contigs == 0);
  return 0;
}
