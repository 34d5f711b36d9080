#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "utils/chr/chr_style.h"

namespace seqvet {

struct FixOptions {
  std::optional<std::string> output;  // raw path bytes
  bool fix_delimiters = true;
  bool fix_line_endings = true;
  bool strip_incomplete_fastq = true;
  bool sort = false;
  bool clean_fasta = false;
  bool in_place = false;
  std::optional<ChrStyle> chr_style;
};

// What one successful fix changed.
struct FixStats {
  std::string input_path;   // raw path bytes
  std::string output_path;  // raw path bytes
  std::uint64_t lines_read = 0;
  std::uint64_t delimiter_lines = 0;
  std::uint64_t crlf_lines = 0;
  std::uint64_t converted_contigs = 0;
  std::uint64_t stripped_fastq_lines = 0;
  std::uint64_t removed_blank_lines = 0;  // FASTQ: empty lines where a record would start
};

}  // namespace seqvet
