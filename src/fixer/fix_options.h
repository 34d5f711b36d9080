#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/file_format.h"
#include "utils/chr/chr_style.h"

namespace seqvet {

struct FixOptions {
  std::optional<std::string> output;  // raw path bytes
  std::optional<FileFormat> format;   // the input's format; else by its name, then its first lines
  bool fix_delimiters = true;
  bool fix_line_endings = true;
  bool strip_incomplete_fastq = true;
  bool sort = false;
  bool clean_fasta = false;
  bool in_place = false;
  std::optional<ChrStyle> chr_style;
  bool diff = false;     // show the repair as a unified diff on standard output, write no file
  unsigned threads = 0;  // threads compressing the output; 0: one per processor
};

// An index beside an in-place fixed file that could not be rebuilt and was removed.
struct RemovedIndex {
  std::string path;    // raw bytes
  std::string reason;  // why it could not be rebuilt
  std::string remedy;  // what the user can do about it; may be empty
};

// What one successful fix changed.
struct FixStats {
  std::string input_path;           // raw path bytes
  std::string output_path;          // raw path bytes
  std::string link_path;            // in place through a symbolic link: the link; else empty
  bool to_standard_output = false;  // the data went to standard output; the summary must not
  bool in_place = false;            // the input itself was to be replaced
  bool unchanged = false;           // the output equals the input; in place, nothing was replaced
  std::uint64_t lines_read = 0;
  std::uint64_t delimiter_lines = 0;
  std::uint64_t crlf_lines = 0;
  std::uint64_t converted_contigs = 0;
  std::uint64_t stripped_fastq_lines = 0;
  std::uint64_t removed_blank_lines = 0;  // FASTQ: empty lines where a record would start
  std::uint64_t sorted_records = 0;       // --sort: records that sorted before the one above
  // What an option would repair, had it been given:
  std::uint64_t unsorted_records = 0;        // records sorting before the one above (--sort)
  bool mixed_contig_styles = false;          // contig names in both styles (--chr-style)
  std::uint64_t spaced_sequence_lines = 0;   // FASTA sequence lines with white space
                                             // (--clean-fasta)
  std::string diff;                          // --diff: the unified diff, empty when unchanged
  std::vector<std::string> rebuilt_indexes;  // raw paths of the indexes made for the new file
  std::vector<RemovedIndex> removed_indexes;
};

}  // namespace seqvet
